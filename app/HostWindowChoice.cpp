#include "app/HostWindowChoice.h"

#include <cerrno>
#include <cstdlib>

#include "platform/Format.h"

namespace ssaver {

THostWindowId ParseHostWindowId(const std::string& text, const std::string& source) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long long value =
      text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' '
          ? 0
          : std::strtoull(begin, &end, 0);
  if (value == 0 || errno != 0 || end == nullptr || *end != '\0') {
    throw EHostWindowError(
        FormatText("%s is not a window id: \"%s\"", source.c_str(), text.c_str()));
  }
  return static_cast<THostWindowId>(value);
}

std::optional<THostWindowId> ChooseHostWindow(const std::vector<std::string>& arguments,
                                              const char* environmentValue) {
  std::optional<THostWindowId> chosen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--window-id" || argument == "-window-id") {
      if (i + 1 >= arguments.size()) {
        throw EHostWindowError(FormatText("%s needs a window id", argument.c_str()));
      }
      chosen = ParseHostWindowId(arguments[++i], argument);
    } else if (argument.rfind("--window-id=", 0) == 0) {
      chosen = ParseHostWindowId(argument.substr(12), "--window-id");
    }
  }
  if (chosen) return chosen;
  if (environmentValue != nullptr && *environmentValue != '\0') {
    return ParseHostWindowId(environmentValue, "XSCREENSAVER_WINDOW");
  }
  return std::nullopt;
}

}  // namespace ssaver
