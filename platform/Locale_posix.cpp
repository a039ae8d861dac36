#include <clocale>
#include <cstring>
#include <string>

#include "platform/Locale.h"

namespace ssaver {

void InitLocaleFromEnvironment() {
  std::setlocale(LC_COLLATE, "");
  std::setlocale(LC_CTYPE, "");
}

bool CollationEquals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return std::strcoll(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

}  // namespace ssaver
