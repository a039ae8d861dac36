/*
 * Turns the words after a command name into options with their values and a list of operands. The
 * constructor does all the parsing in one pass from left to right and throws at the first mistake;
 * the lookups afterwards only search what it stored. Options are stored under their long name,
 * whichever form was typed, while the typed spelling is kept for messages. Number texts are
 * converted only when a command asks for them.
 */
#include "tools/common/CommandLine.h"

#include "platform/Format.h"

namespace ssaver::tools {

namespace {

std::string Shown(std::string_view word, UsageWording wording) {
  std::string shown(word);
  return wording == UsageWording::Quoted ? "'" + shown + "'" : shown;
}

const CommandOption* FindOption(std::span<const CommandOption> options, std::string_view name,
                                bool isShort) {
  for (const CommandOption& option : options) {
    const char* candidate = isShort ? option.shortName : option.name;
    // An option without a short name has nullptr here and is passed over in a short lookup.
    if (candidate != nullptr && name == candidate) return &option;
  }
  return nullptr;
}

}  // namespace

std::string UnknownOptionError(std::string_view word, UsageWording wording) {
  return "unknown option " + Shown(word, wording);
}

std::string UnknownCommandError(std::string_view word, UsageWording wording) {
  return "unknown command " + Shown(word, wording);
}

CommandArguments::CommandArguments(std::span<const std::string> words,
                                   std::span<const CommandOption> options, UsageWording wording)
    : wording_(wording) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The size test makes both "-" and an empty word operands.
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
      // Words after the help option are not examined, but a mistake before it has already thrown.
      return;
    }
    const bool isShort = word[1] != '-';
    // Only long options are split: "--from=16" gives the spelling "--from" and the value "16". For
    // a short one, npos makes substr keep the whole word, so "-j4" is looked up as "j4" and not as
    // "j" with a value.
    const std::size_t equals = isShort ? std::string::npos : word.find('=');
    const std::string spelling = word.substr(0, equals);
    const CommandOption* option =
        FindOption(options, std::string_view(spelling).substr(isShort ? 1 : 2), isShort);
    if (option == nullptr) throw UsageError(UnknownOptionError(spelling, wording));
    const std::string shown = Shown(spelling, wording);
    // Searching by long name also catches an option given once in its short and once in its long
    // form.
    if (Find(option->name) != nullptr) {
      throw UsageError("option " + shown + " given more than once");
    }
    Given given{option->name, spelling, {}};
    if (option->takesValue) {
      if (equals != std::string::npos) {
        given.value = word.substr(equals + 1);
      } else if (i + 1 < words.size()) {
        // Takes the next word whatever it looks like, so "--from -1" works and a "--help" in this
        // place is a value. Advancing i keeps the word from being parsed again.
        given.value = words[++i];
      } else {
        throw UsageError("option " + shown + " needs a value");
      }
    } else if (equals != std::string::npos) {
      throw UsageError("option " + shown + " takes no value");
    }
    given_.push_back(std::move(given));
  }
}

const CommandArguments::Given* CommandArguments::Find(std::string_view name) const {
  for (const Given& given : given_) {
    if (given.name == name) return &given;
  }
  return nullptr;
}

const std::string* CommandArguments::Value(std::string_view name) const {
  const Given* given = Find(name);
  return given == nullptr ? nullptr : &given->value;
}

const std::string& CommandArguments::Required(std::string_view name) const {
  const Given* given = Find(name);
  if (given == nullptr) {
    throw UsageError("missing option " + Shown("--" + std::string(name), wording_));
  }
  return given->value;
}

UsageError CommandArguments::InvalidNumber(const Given& given, const std::string& low,
                                           const std::string& high) const {
  // The quoted wording leaves the range out, so low and high are used only by the plain one.
  if (wording_ == UsageWording::Quoted) {
    return UsageError("invalid number '" + given.value + "' for " +
                      Shown(given.spelling, wording_));
  }
  return UsageError(given.spelling + " takes a number from " + low + " to " + high + ", not " +
                    given.value);
}

}  // namespace ssaver::tools
