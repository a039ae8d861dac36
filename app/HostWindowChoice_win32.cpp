// The Windows settings dialog's preview: "/p HWND" and "/p:HWND".
#include "app/HostWindowChoice.h"

namespace ssaver {

namespace {

// length must be at least 2, or argument[1] could be read past the end. Longer arguments pass too,
// so callers check what follows the letter.
bool IsPreviewSwitch(const std::string& argument, std::size_t length) {
  return argument.size() >= length && (argument[0] == '/' || argument[0] == '-') &&
         (argument[1] == 'p' || argument[1] == 'P');
}

}  // namespace

std::optional<THostWindowId> ChooseHostWindow(const std::vector<std::string>& arguments,
                                              const char* /*environmentValue*/) {
  if (arguments.empty()) return std::nullopt;
  const std::string& first = arguments[0];
  if (first.size() == 2 && IsPreviewSwitch(first, 2)) {
    if (arguments.size() < 2) throw EHostWindowError(first + " needs a window id");
    return ParseHostWindowId(arguments[1], first);
  }
  if (IsPreviewSwitch(first, 3) && first[2] == ':') {
    // "/p:123" is split into "123" for the id and "/p" for the error message.
    return ParseHostWindowId(first.substr(3), first.substr(0, 2));
  }
  return std::nullopt;
}

}  // namespace ssaver
