/*
 * Recognises the preview switch only when the argument count fits exactly, two for "/p 123" and
 * one for "/p:123", and gives none instead of raising for anything else.
 */
#include "app/HostWindow.h"

namespace ssaver {

std::optional<std::uint64_t> HostWindowFromArguments(const std::vector<std::string>& arguments) {
  const auto isP = [](const std::string& s, std::size_t length) {
    return s.size() >= length && (s[0] == '/' || s[0] == '-') && (s[1] == 'p' || s[1] == 'P');
  };
  if (arguments.size() == 2 && arguments[0].size() == 2 && isP(arguments[0], 2)) {
    return ParseWindowHandle(arguments[1]);
  }
  if (arguments.size() == 1 && isP(arguments[0], 3) && arguments[0][2] == ':') {
    return ParseWindowHandle(arguments[0].substr(3));
  }
  return std::nullopt;
}

}  // namespace ssaver
