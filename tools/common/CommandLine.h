// The words after a tool's command name, parsed against the command's
// options: "--name VALUE", "--name=VALUE", "-n VALUE" for an option with a
// short name, flags, and operands ("--" ends options; "-" is an operand).
// Every mistake is a UsageError worded here, once for all tools.
#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NumberText.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

struct CommandOption {
  const char* name;                 // without the leading "--"
  bool takesValue;                  // a value option always takes the next word, "-1" included
  const char* shortName = nullptr;  // without the leading "-"; nullptr: none
};

// How a tool's usage errors are worded; each tool keeps the form its users
// and scripts know. Plain: words as typed, a number option's range named
// ("--jobs takes a number from 1 to 256, not 0"). Quoted: words in quotes
// ("invalid number 'x1' for '--from'"), its numbers taking their type's range.
enum class UsageWording { Plain, Quoted };

// The usage-error wordings that name a word (an option, a command).
std::string UnknownOptionError(std::string_view word, UsageWording wording);
std::string UnknownCommandError(std::string_view word, UsageWording wording);

class CommandArguments {
 public:
  // Raises UsageError for an unknown option, a missing value or an option
  // given twice. Parsing stops at --help / -h.
  CommandArguments(std::span<const std::string> words, std::span<const CommandOption> options,
                   UsageWording wording);

  bool HelpRequested() const noexcept { return help_; }
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The option's value; nullptr when the option was not given.
  const std::string* Value(std::string_view name) const;
  // The option's value; UsageError when the option was not given.
  const std::string& Required(std::string_view name) const;
  // The option's value as a decimal number in [low, high]; nothing when the
  // option was not given, a UsageError when its value is no such number.
  template <std::integral T>
  std::optional<T> Number(std::string_view name, T low = std::numeric_limits<T>::min(),
                          T high = std::numeric_limits<T>::max()) const {
    const Given* given = Find(name);
    if (given == nullptr) return std::nullopt;
    if (const std::optional<T> value = ParseNumber<T>(given->value, low, high)) return value;
    throw InvalidNumber(*given, std::to_string(low), std::to_string(high));
  }
  // Number of a required option.
  template <std::integral T>
  T RequiredNumber(std::string_view name, T low = std::numeric_limits<T>::min(),
                   T high = std::numeric_limits<T>::max()) const {
    Required(name);
    return *Number<T>(name, low, high);
  }
  const std::vector<std::string>& Operands() const noexcept { return operands_; }

 private:
  struct Given {
    std::string name;
    std::string spelling;  // as written: "--jobs" or "-j"
    std::string value;
  };
  const Given* Find(std::string_view name) const;
  UsageError InvalidNumber(const Given& given, const std::string& low,
                           const std::string& high) const;

  std::vector<Given> given_;
  std::vector<std::string> operands_;
  UsageWording wording_;
  bool help_ = false;
};

}  // namespace ssaver::tools
