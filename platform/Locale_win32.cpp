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

}  // namespace ssaver
