// The edit lock as a LockFileEx range. Windows' byte-range locks are
// enforced, which is why the range lies past the end of the file: reads and
// writes of the file's bytes never touch it.
#include <windows.h>

#include "platform/Exception.h"
#include "platform/LockedFile.h"
#include "platform/WideText_win32.h"

namespace ssaver {
namespace {

HANDLE Native(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

TLockedFile::TLockedFile(const std::string& path) : path_(path) {
  // Delete sharing lets the editor holding the lock replace the file.
  HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EFOpenError(path, LastSystemErrorText());
  handle_ = reinterpret_cast<std::intptr_t>(h);
}

TLockedFile::~TLockedFile() {
  ::CloseHandle(Native(handle_));
}

bool TLockedFile::Lock(bool wait) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kEditLockOffset);
  at.OffsetHigh = static_cast<DWORD>(kEditLockOffset >> 32);
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (::LockFileEx(Native(handle_), flags, 0, 1, 0, &at)) return true;
  if (!wait && ::GetLastError() == ERROR_LOCK_VIOLATION) return false;
  throw EFOpenError(path_, "cannot lock it: " + LastSystemErrorText());
}

FileIdentity TLockedFile::Identity() const {
  BY_HANDLE_FILE_INFORMATION file;
  if (!::GetFileInformationByHandle(Native(handle_), &file)) return {};
  return {file.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow};
}

}  // namespace ssaver
