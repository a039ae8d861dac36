#include <windows.h>

#include "platform/Locale.h"
#include "platform/WideText_win32.h"

namespace ssaver {

// Windows compares under the user's default locale without any set-up.
void InitLocaleFromEnvironment() {}

bool CollationEquals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::wstring wa = WideFromUtf8(a);
  const std::wstring wb = WideFromUtf8(b);
  return ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, wa.data(), static_cast<int>(wa.size()),
                           wb.data(), static_cast<int>(wb.size()), nullptr, nullptr,
                           0) == CSTR_EQUAL;
}

// A sort key compares as CompareStringEx compares its text under the same
// locale and flags, so equal keys are exactly the texts it finds equal.
std::string CollationKey(std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  // -1: up to the terminator, which also serves the empty text.
  const int size = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, wide.c_str(), -1,
                                   nullptr, 0, nullptr, nullptr, 0);
  if (size <= 0) return std::string(text);
  std::string key(static_cast<std::size_t>(size), '\0');
  const int written =
      ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, wide.c_str(), -1,
                      reinterpret_cast<LPWSTR>(key.data()), size, nullptr, nullptr, 0);
  key.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return key;
}

}  // namespace ssaver
