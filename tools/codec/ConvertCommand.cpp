// ssaver-codec convert: standard input from one string format to another.
#include <string>

#include "platform/Format.h"
#include "protection/StringFormats.h"
#include "tools/codec/CodecCommand.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

namespace {

constexpr CodecOption kOptions[] = {{"from", true}, {"to", true}};

int RunConvert(const CodecArguments& arguments) {
  const std::int32_t from = arguments.RequiredInt32("from");
  const std::int32_t to = arguments.RequiredInt32("to");
  if (!arguments.Operands().empty()) {
    throw UsageError("convert reads standard input and takes no file names");
  }
  // Both numbers are checked before any input is read, 0 (none) included.
  for (const std::int32_t number : {from, to}) {
    if (number != 0 && FindStringFormat(number) == nullptr) {
      throw EStringFormat(FormatText(kStringFormatNotExists, number));
    }
  }
  std::string input;
  char piece[1 << 16];
  while (const std::size_t n = ReadStdin(piece, sizeof piece)) input.append(piece, n);
  const std::string output = ConvertToFormat(ConvertFromFormat(input, from), to);
  WriteAllStdout(output.data(), output.size());
  return kExitOk;
}

const CodecCommand kConvertCommand{
    "convert",
    "convert data from one string format to another",
    "Usage: ssaver-codec convert --from N --to M\n"
    "\n"
    "Reads all of standard input, decodes it from string format N, encodes the\n"
    "bytes in string format M and writes the result to standard output with no\n"
    "newline added. Both options are required; a negative number is a value\n"
    "(--from -1). Format 1 passes bytes unchanged, so '--from 1 --to 16' shows\n"
    "bytes as hexadecimal and '--from 4196 --to 1' decodes Base 64.\n"
    "\n"
    "Decoding skips the separators each format allows: hexadecimal takes a\n"
    "leading 0x or $ and skips spaces, punctuation and line breaks; Base 64\n"
    "skips line breaks and spaces. UU and XX text is a run of lines with no\n"
    "line breaks between them, each starting with its length character.\n"
    "Base 64, UU and XX output is one line with no line breaks.\n"
    "\n",
    kOptions,
    RunConvert,
};

const CodecCommandRegistration kRegistration{kConvertCommand};

}  // namespace

}  // namespace ssaver::tools
