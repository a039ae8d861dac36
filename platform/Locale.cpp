#include "platform/Locale.h"

#include <clocale>
#include <algorithm>
#include <cstring>
#include <string>

namespace ssaver {

void InitLocaleFromEnvironment() {
  std::setlocale(LC_COLLATE, "");
  std::setlocale(LC_CTYPE, "");
}

bool LocaleTextEquals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // strcoll stops at a zero byte, so compare the pieces between zeros one by one.
  std::size_t ia = 0;
  std::size_t ib = 0;
  for (;;) {
    const std::size_t ea = std::min(a.find('\0', ia), a.size());
    const std::size_t eb = std::min(b.find('\0', ib), b.size());
    const std::string pa(a.substr(ia, ea - ia));
    const std::string pb(b.substr(ib, eb - ib));
    if (std::strcoll(pa.c_str(), pb.c_str()) != 0) return false;
    const bool endA = ea == a.size();
    const bool endB = eb == b.size();
    if (endA || endB) return endA && endB;
    ia = ea + 1;
    ib = eb + 1;
  }
}

}  // namespace ssaver
