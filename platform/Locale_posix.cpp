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

// strxfrm's keys compare as strcoll compares their texts, so equal keys are
// exactly the texts strcoll finds equal.
std::string CollationKey(std::string_view text) {
  const std::string source(text);
  std::string key(source.size() * 4 + 16, '\0');
  for (;;) {
    const std::size_t length = std::strxfrm(key.data(), source.c_str(), key.size());
    if (length < key.size()) {
      key.resize(length);
      return key;
    }
    key.resize(length + 1);
  }
}

}  // namespace ssaver
