// ssaver-codec convert: standard input from one string format to another.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StandardStreams.h"
#include "platform/TemporaryFile.h"
#include "protection/StringFormats.h"
#include "tools/common/ToolCommand.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

namespace {

constexpr CommandOption kOptions[] = {{"from", true}, {"to", true}};
constexpr std::size_t kPiece = 1 << 18;

// Standard input in pieces, and when asked once more for a second pass in
// the same pieces without holding it: read in place again when it is a
// regular file, else from a copy written to an unnamed temporary file during
// the first pass.
class TwiceReadInput {
 public:
  explicit TwiceReadInput(bool again) : piece_(kPiece) {
    if (!again) return;
    if (StandardInputIsRegularFile()) {
      start_ = StandardInput().Position();
      if (start_ >= 0) {
        second_ = &StandardInput();
        return;
      }
    }
    spool_ = CreateTemporaryFile();
    second_ = spool_.get();
    start_ = 0;
  }

  // The first pass: the next piece of standard input, empty at its end.
  std::string_view First() {
    const std::size_t n = ReadStdin(piece_.data(), piece_.size());
    const std::string_view piece(piece_.data(), n);
    size_ += static_cast<std::int64_t>(n);
    if (spool_ != nullptr && n > 0) {
      try {
        spool_->WriteBuffer(piece.data(), static_cast<std::int64_t>(n));
      } catch (const EStreamError& e) {
        throw Exception("Cannot write standard input to the " + spool_->FileName(), e.Reason());
      }
    }
    return piece;
  }

  // Back to the start for the second pass.
  void Rewind() {
    if (second_->Seek(start_, SeekOrigin::Begin) != start_) {
      throw EReadError(second_->FailureReason());
    }
    left_ = size_;
  }

  // The second pass: the same bytes again, empty at their end. A file that
  // shrank in between is a read error.
  std::string_view Second() {
    const std::int64_t want = std::min<std::int64_t>(left_, static_cast<std::int64_t>(kPiece));
    if (want == 0) return {};
    second_->ReadBuffer(piece_.data(), want);
    left_ -= want;
    return std::string_view(piece_.data(), static_cast<std::size_t>(want));
  }

 private:
  std::vector<char> piece_;
  std::unique_ptr<TFileStream> spool_;
  TStream* second_ = nullptr;  // where the second pass reads
  std::int64_t start_ = 0;
  std::int64_t size_ = 0;
  std::int64_t left_ = 0;
};

int RunConvert(const CommandArguments& arguments) {
  const std::int32_t from = arguments.RequiredNumber<std::int32_t>("from");
  const std::int32_t to = arguments.RequiredNumber<std::int32_t>("to");
  if (!arguments.Operands().empty()) {
    throw UsageError("convert reads standard input and takes no file names");
  }
  // Both numbers are checked before any input is read.
  TStringConversion conversion(from, to);
  // Text that fails as a whole fails before anything is written.
  TwiceReadInput input(!conversion.ProducesNothing());
  for (std::string_view piece; !(piece = input.First()).empty();) conversion.Check(piece);
  conversion.EndCheck();
  if (conversion.ProducesNothing()) return kExitOk;
  input.Rewind();
  std::string out;
  for (std::string_view piece; !(piece = input.Second()).empty();) {
    out.clear();
    conversion.Convert(piece, out);
    WriteAllStdout(out.data(), out.size());
  }
  out.clear();
  conversion.EndConvert(out);
  WriteAllStdout(out.data(), out.size());
  return kExitOk;
}

const ToolCommand kConvertCommand{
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
    "\n"
    "A last lone hexadecimal digit is dropped ('abc' gives the one byte AB).\n"
    "A Base 64 pad (=) counts wherever it stands: each takes one byte off the\n"
    "three of its group of four, and decoding ends with the group where the\n"
    "pads have used up what is left, so 'YQ==YQ==' gives 'a' and a zero byte.\n"
    "\n"
    "Input that is not valid as a whole is refused before anything is written,\n"
    "so the input is read twice: a file given as standard input in place, the\n"
    "input of a pipe from a copy kept meanwhile in an unnamed temporary file in\n"
    "$TMPDIR (default /tmp). Memory stays the same however large the input.\n"
    "\n",
    kOptions,
    RunConvert,
};

const ToolCommandRegistration kRegistration{kConvertCommand};

}  // namespace

}  // namespace ssaver::tools
