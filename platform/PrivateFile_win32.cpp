// The private-file rule on Windows: a regular file owned by the user who
// runs us. Who else may read it is the business of the folder's inherited
// access list (a profile folder is the user's own); it is not examined here.
#include "platform/PrivateFile.h"

#include <windows.h>
// Needs the declarations of windows.h before it.
#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

class THandle {
 public:
  explicit THandle(HANDLE h) : h_(h) {}
  ~THandle() {
    if (h_ != INVALID_HANDLE_VALUE && h_ != nullptr) ::CloseHandle(h_);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE get() const noexcept { return h_; }

 private:
  HANDLE h_;
};

TPrivateFile Refused(std::string reason) {
  TPrivateFile file;
  file.status = TPrivateFile::Status::Refused;
  file.reason = std::move(reason);
  return file;
}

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

}  // namespace

TPrivateFile ReadPrivateFile(const std::string& path, std::size_t limit) {
  // The checks are made on what was opened, not on the name. Backup
  // semantics let a folder open too, so that it is refused for what it is
  // rather than with "Access denied".
  const THandle file(::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | READ_CONTROL,
                                   FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TPrivateFile{};
    return Refused(LastSystemErrorText());
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Refused("it is not a regular file");
  }
  if (!OwnedByUs(file.get())) return Refused("it belongs to another user");
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > limit) return Refused(FormatText("it is larger than %zu bytes", limit));
  TPrivateFile result;
  result.status = TPrivateFile::Status::Read;
  std::string& bytes = result.content.Edit();
  // One byte more than the limit tells a file that grew since it was examined.
  bytes.resize(limit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1 << 30));
    if (!::ReadFile(file.get(), bytes.data() + got, chunk, &n, nullptr)) {
      const std::string reason = LastSystemErrorText();
      result.content.Wipe();
      return Refused(reason);
    }
    if (n == 0) break;
    got += n;
  }
  if (got > limit) {
    result.content.Wipe();
    return Refused(FormatText("it is larger than %zu bytes", limit));
  }
  // Shrinking in place leaves no copy; the tail is wiped with the string.
  SecureZero(bytes.data() + got, bytes.size() - got);
  bytes.resize(got);
  return result;
}

std::string HomeDirectory() {
  for (const char* name : {"HOME", "USERPROFILE"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace ssaver
