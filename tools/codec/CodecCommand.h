// The commands of ssaver-codec and their command lines. A command lives in
// its own source file and registers itself there with one line:
//
//   const CodecCommandRegistration kRegistration{kConvertCommand};
//
// The tool's main finds it by name, parses its options, answers --help with
// its help text and runs it. A command reports failures by throwing: an
// Exception becomes "ssaver-codec: MESSAGE" and status 1, a UsageError
// status 2 (tools/common/ToolSupport.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ssaver::tools {

struct CodecOption {
  const char* name;  // without the leading "--"
  bool takesValue;   // a value option always takes the next word, "-1" included
};

// The words after the command name, parsed against the command's options:
// "--name VALUE", "--name=VALUE", flags, and operands ("--" ends options).
class CodecArguments {
 public:
  // Raises UsageError for an unknown option, a missing value or an option
  // given twice. Parsing stops at --help / -h.
  CodecArguments(std::span<const std::string> words, std::span<const CodecOption> options);

  bool HelpRequested() const noexcept { return help_; }
  bool Has(std::string_view name) const;
  // The option's value; UsageError when the option was not given.
  const std::string& Required(std::string_view name) const;
  // A required value option holding a signed 32-bit decimal number.
  std::int32_t RequiredInt32(std::string_view name) const;
  const std::vector<std::string>& Operands() const noexcept { return operands_; }

 private:
  struct Given {
    std::string name;
    std::string value;
  };
  const Given* Find(std::string_view name) const;

  std::vector<Given> given_;
  std::vector<std::string> operands_;
  bool help_ = false;
};

// Parses a signed 32-bit decimal number; UsageError naming the option otherwise.
std::int32_t ParseInt32(const std::string& text, std::string_view option);

struct CodecCommand {
  const char* name;
  const char* summary;  // one line in the tool's help
  const char* help;     // the command's whole --help text
  std::span<const CodecOption> options;
  int (*run)(const CodecArguments& arguments);  // answers the exit status
};

class CodecCommandRegistration {
 public:
  explicit CodecCommandRegistration(const CodecCommand& command);
};

const CodecCommand* FindCodecCommand(std::string_view name);
// Every registered command, in name order.
std::vector<const CodecCommand*> CodecCommands();

// The table of string format numbers, for help texts.
std::string StringFormatNumbersHelp();

}  // namespace ssaver::tools
