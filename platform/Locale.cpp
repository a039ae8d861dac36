#include "platform/Locale.h"

#include <algorithm>
#include <cstdint>

namespace ssaver {

bool LocaleTextEquals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // The system's collation stops at a zero byte, so the pieces between zeros
  // are compared one by one.
  std::size_t ia = 0;
  std::size_t ib = 0;
  for (;;) {
    const std::size_t ea = std::min(a.find('\0', ia), a.size());
    const std::size_t eb = std::min(b.find('\0', ib), b.size());
    if (!CollationEquals(a.substr(ia, ea - ia), b.substr(ib, eb - ib))) return false;
    const bool endA = ea == a.size();
    const bool endB = eb == b.size();
    if (endA || endB) return endA && endB;
    ia = ea + 1;
    ib = eb + 1;
  }
}

std::string LocaleTextKey(std::string_view text) {
  // The pieces between zeros, each key behind its length, so that piece
  // boundaries cannot shift between two texts with equal keys.
  std::string key;
  for (std::size_t at = 0;;) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    const std::string piece = CollationKey(text.substr(at, end - at));
    const auto length = static_cast<std::uint32_t>(piece.size());
    for (int i = 0; i < 4; ++i) key += static_cast<char>(length >> (8 * i));
    key += piece;
    if (end == text.size()) return key;
    at = end + 1;
  }
}

}  // namespace ssaver
