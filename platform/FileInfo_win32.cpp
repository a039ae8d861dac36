#include <windows.h>

#include "platform/FileInfo.h"
#include "platform/WideText_win32.h"

namespace ssaver {

FileInfo GetFileInfo(const std::string& path) {
  FileInfo info;
  // No access asked, every sharing allowed: examining a file must not disturb
  // its users. Backup semantics lets a folder be opened too; links are followed.
  HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return info;
  BY_HANDLE_FILE_INFORMATION file;
  const DWORD type = ::GetFileType(h);
  const bool examined = ::GetFileInformationByHandle(h, &file) != 0;
  ::CloseHandle(h);
  if (type != FILE_TYPE_DISK || !examined) {
    // A console, a pipe, a device such as NUL.
    info.kind = FileKind::Other;
    return info;
  }
  info.kind = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory
                                                                      : FileKind::Regular;
  info.identity =
      FileIdentity{file.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow};
  return info;
}

}  // namespace ssaver
