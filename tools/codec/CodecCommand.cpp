/*
 * Keeps the table of commands and turns a command line into options and operands. Registrations
 * fill the table; FindCodecCommand and CodecCommands read it. CodecArguments checks the words
 * against the command's options while parsing. The command then asks by name, and only there does
 * a missing required option or a bad number raise UsageError.
 */
#include "tools/codec/CodecCommand.h"

#include <algorithm>
#include <charconv>

#include "platform/Format.h"
#include "protection/StringFormats.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

namespace {

std::vector<const CodecCommand*>& Registry() {
  // A static inside the function exists from the first call on, so registrations in other source
  // files can run in any order during start-up.
  static std::vector<const CodecCommand*> commands;
  return commands;
}

const CodecOption* FindOption(std::span<const CodecOption> options, std::string_view name) {
  for (const CodecOption& option : options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

CodecArguments::CodecArguments(std::span<const std::string> words,
                               std::span<const CodecOption> options) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An empty word or a lone "-" is an operand; "-1" is not, unless it follows "--" or is an
    // option's value.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      operands_.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      help_ = true;
      // Later words go unchecked, so help can be answered even when they are wrong.
      return;
    }
    if (word.compare(0, 2, "--") != 0) {
      throw UsageError(FormatText("unknown option '%s'", word.c_str()));
    }
    const std::size_t equals = word.find('=');
    // For "--to=5" equals is 4 and the name is the 2 characters from index 2; without "=", npos
    // takes the rest of the word.
    const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
    const CodecOption* option = FindOption(options, name);
    if (option == nullptr) throw UsageError(FormatText("unknown option '--%s'", name.c_str()));
    if (Find(name) != nullptr) {
      throw UsageError(FormatText("option '--%s' given more than once", name.c_str()));
    }
    Given given{name, {}};
    if (option->takesValue) {
      if (equals != std::string::npos) {
        given.value = word.substr(equals + 1);
      } else if (i + 1 < words.size()) {
        // The increment keeps the loop from reading the value as a word of its own; even "--" or
        // "--help" is taken as the value here.
        given.value = words[++i];
      } else {
        throw UsageError(FormatText("option '--%s' needs a value", name.c_str()));
      }
    } else if (equals != std::string::npos) {
      throw UsageError(FormatText("option '--%s' takes no value", name.c_str()));
    }
    given_.push_back(std::move(given));
  }
}

const CodecArguments::Given* CodecArguments::Find(std::string_view name) const {
  for (const Given& given : given_) {
    if (given.name == name) return &given;
  }
  return nullptr;
}

bool CodecArguments::Has(std::string_view name) const {
  return Find(name) != nullptr;
}

const std::string& CodecArguments::Required(std::string_view name) const {
  const Given* given = Find(name);
  if (given == nullptr) {
    throw UsageError(
        FormatText("missing option '--%.*s'", static_cast<int>(name.size()), name.data()));
  }
  return given->value;
}

std::int32_t CodecArguments::RequiredInt32(std::string_view name) const {
  return ParseInt32(Required(name), name);
}

std::int32_t ParseInt32(const std::string& text, std::string_view option) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit: "12x" stops before end, "+5" fails
  // at once and 3000000000 is out of range.
  if (text.empty() || error != std::errc() || stop != end) {
    throw UsageError(FormatText("invalid number '%s' for '--%.*s'", text.c_str(),
                                static_cast<int>(option.size()), option.data()));
  }
  return value;
}

CodecCommandRegistration::CodecCommandRegistration(const CodecCommand& command) {
  // Only the address is kept, so the command must live as long as the table is used.
  Registry().push_back(&command);
}

const CodecCommand* FindCodecCommand(std::string_view name) {
  for (const CodecCommand* command : Registry()) {
    if (name == command->name) return command;
  }
  return nullptr;
}

std::vector<const CodecCommand*> CodecCommands() {
  // Sorting a copy leaves the table itself in registration order.
  std::vector<const CodecCommand*> commands = Registry();
  std::sort(commands.begin(), commands.end(), [](const CodecCommand* a, const CodecCommand* b) {
    return std::string_view(a->name) < std::string_view(b->name);
  });
  return commands;
}

std::string StringFormatNumbersHelp() {
  std::string text = "String formats:\n";
  for (TStringFormatClass kind : RegisteredStringFormats()) {
    text += FormatText("  %-6d %s\n", kind->FormatNumber(), kind->DisplayName().c_str());
  }
  text += FormatText("  %-6d the default format (%d)\n", -1, DefaultFormatNumber);
  text += FormatText("  %-6d none: the output is empty\n", 0);
  return text;
}

}  // namespace ssaver::tools
