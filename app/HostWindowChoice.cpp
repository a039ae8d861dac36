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

}  // namespace ssaver
