// The private-file rule on Windows: a regular file owned by the user who
// runs us. Who else may read it is the business of the folder's inherited
// access list (a profile folder is the user's own); it is not examined here.

#include <windows.h>
// Needs the declarations of windows.h before it.
#include <aclapi.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/PrivateFileOpen.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

// Whether the file's owner is the user of this process's token.
bool OwnedByUs(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool ours = false;
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      ours = ::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid) != 0;
    }
    ::CloseHandle(token);
  }
  ::LocalFree(descriptor);
  return ours;
}

// Whether the name itself is a symbolic link (or another reparse point);
// the name is examined, not what it leads to.
bool IsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

TPrivateFileOpening OpenPrivateFile(const std::string& path) {
  TPrivateFileOpening opened;
  // Backup semantics let a folder open too, so that it is refused for what
  // it is rather than with "Access denied".
  const std::wstring wide = WideFromUtf8(path);
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      if (!IsLink(wide)) return opened;
      opened.status = TPrivateFile::Status::Refused;
      opened.reason = kPrivateFileLinkToMissing;
      return opened;
    }
    opened.status = TPrivateFile::Status::Refused;
    ::SetLastError(error);
    opened.reason = LastSystemErrorText();
    return opened;
  }
  auto stream = std::make_unique<TFileStream>(reinterpret_cast<TNativeFile>(h), path);
  opened.status = TPrivateFile::Status::Refused;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    opened.reason = kPrivateFileNotRegular;
  } else if (!OwnedByUs(h)) {
    opened.reason = PrivateFileNotOwned(IsLink(wide));
  } else {
    opened.status = TPrivateFile::Status::Read;
    opened.stream = std::move(stream);
    opened.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return opened;
}

std::string HomeDirectory() {
  for (const char* name : {"HOME", "USERPROFILE"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace ssaver
