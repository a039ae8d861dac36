// The hosts of X: their command-line options and XSCREENSAVER_WINDOW.
#include "app/HostWindowChoice.h"

#include "platform/Format.h"

namespace ssaver {

// The last window id among the arguments wins, but each one is parsed on the way, so a bad one
// raises even if a good one follows. The environment value is looked at only when no argument
// named a window.
std::optional<THostWindowId> ChooseHostWindow(const std::vector<std::string>& arguments,
                                              const char* environmentValue) {
  std::optional<THostWindowId> chosen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--window-id" || argument == "-window-id") {
      if (i + 1 >= arguments.size()) {
        throw EHostWindowError(FormatText("%s needs a window id", argument.c_str()));
      }
      // The next argument is taken as the id whatever it looks like, and stepped over.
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
