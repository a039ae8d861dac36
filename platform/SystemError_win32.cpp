#include <windows.h>

#include "platform/Exception.h"
#include "platform/WideText_win32.h"

namespace ssaver {

std::string LastSystemErrorText() {
  const DWORD error = ::GetLastError();
  // Opening a directory as a file is refused in the same words however it is found.
  if (error == ERROR_DIRECTORY) return "is a directory";
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (n != 0 && text != nullptr) reason = Utf8FromWide(std::wstring_view(text, n));
  if (text != nullptr) ::LocalFree(text);
  // The system's sentences end in ".\r\n"; the reasons of the messages do not.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "system error " + std::to_string(error);
  return reason;
}

}  // namespace ssaver
