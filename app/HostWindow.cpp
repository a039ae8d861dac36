/*
 * Reads a window handle strictly as decimal digits, with no sign, space or prefix accepted.
 */
#include "app/HostWindow.h"

namespace ssaver {

std::optional<std::uint64_t> ParseWindowHandle(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so value * 10 + digit cannot wrap round.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace ssaver
