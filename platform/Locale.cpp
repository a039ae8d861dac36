#include "platform/Locale.h"

#include <algorithm>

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

}  // namespace ssaver
