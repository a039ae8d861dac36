/*
 * Finds the system's temporary folder and opens a uniquely named scratch file there that
 * disappears with its last handle. Both public functions take the folder from one wide-character
 * helper, so error texts name the folder really used.
 */
#include <windows.h>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TemporaryFile.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

std::wstring WideTemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  // GetTempPathW gives 0 on failure and the needed size when the buffer is too small; both fall
  // back to the current folder.
  if (n == 0 || n > MAX_PATH) return L".\\";
  return std::wstring(folder, n);
}

}  // namespace

std::string TemporaryFolder() {
  return Utf8FromWide(WideTemporaryFolder());
}

std::unique_ptr<TFileStream> CreateTemporaryFile() {
  const std::wstring folder = WideTemporaryFolder();
  const auto failure = [&] {
    return EStreamError(FormatText(kTemporaryFileCreateError, Utf8FromWide(folder).c_str()),
                        LastSystemErrorText());
  };
  wchar_t path[MAX_PATH];
  // With 0 as its number, GetTempFileNameW picks a free name and creates an empty file, which is
  // then opened below.
  if (::GetTempFileNameW(folder.c_str(), L"ssv", 0, path) == 0) throw failure();
  // The system removes the file when its last handle closes.
  HANDLE h = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Built before DeleteFileW, which could replace the last error that the message reports.
    const EStreamError error = failure();
    ::DeleteFileW(path);
    throw error;
  }
  return std::make_unique<TFileStream>(reinterpret_cast<TNativeFile>(h),
                                       "temporary file in " + Utf8FromWide(folder));
}

}  // namespace ssaver
