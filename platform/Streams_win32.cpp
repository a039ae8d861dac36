// TFileStream over a Windows file HANDLE opened with the wide API; sharing
// through the share mode of the open.
#include <windows.h>

#include <algorithm>

#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/SystemCallPieces.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

HANDLE Native(TNativeFile handle) {
  return reinterpret_cast<HANDLE>(handle);
}

DWORD ShareMode(FileShare share) {
  switch (share) {
    case FileShare::DenyNone:
      return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    case FileShare::DenyWrite:
      return FILE_SHARE_READ;
    case FileShare::Exclusive:
      return 0;
  }
  return 0;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The ends of a pipe's data, which are no failure of the read.
bool IsEndOfData(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF || error == ERROR_NO_DATA;
}

}  // namespace

TFileStream::TFileStream(const std::string& path, FileOpen mode, FileShare share) : path_(path) {
  const DWORD access = mode == FileOpen::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // CREATE_ALWAYS truncates only once the share check has passed, so a
  // reader that denies writers is never cut short.
  const DWORD disposition = mode == FileOpen::Create ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), access, ShareMode(share), nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    std::string reason;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      reason = "in use by another program";
    } else if (IsFolder(path)) {
      reason = "is a directory";
    } else {
      ::SetLastError(error);
      reason = LastSystemErrorText();
    }
    if (mode == FileOpen::Create) throw EFCreateError(path, std::move(reason));
    throw EFOpenError(path, std::move(reason));
  }
  handle_ = reinterpret_cast<TNativeFile>(h);
}

TFileStream::~TFileStream() {
  if (handle_ != kNoNativeFile) ::CloseHandle(Native(handle_));
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  failure_.clear();
  auto* out = static_cast<char*>(buffer);
  return TransferInPieces(count, [&](std::int64_t done, std::int64_t chunk) -> std::int64_t {
    DWORD n = 0;
    if (!::ReadFile(Native(handle_), out + done, static_cast<DWORD>(chunk), &n, nullptr)) {
      if (!IsEndOfData(::GetLastError())) failure_ = LastSystemErrorText();
      return -1;
    }
    return n;
  });
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  failure_.clear();
  const auto* in = static_cast<const char*>(buffer);
  return TransferInPieces(count, [&](std::int64_t done, std::int64_t chunk) -> std::int64_t {
    DWORD n = 0;
    if (!::WriteFile(Native(handle_), in + done, static_cast<DWORD>(chunk), &n, nullptr)) {
      failure_ = LastSystemErrorText();
      return -1;
    }
    return n;
  });
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // In the order of SeekOrigin.
  constexpr DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  const DWORD method = kMethod[static_cast<int>(origin)];
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  if (!::SetFilePointerEx(Native(handle_), distance, &result, method)) {
    // A position before the start is refused; the position stays.
    distance.QuadPart = 0;
    if (!::SetFilePointerEx(Native(handle_), distance, &result, FILE_CURRENT)) return 0;
  }
  return result.QuadPart;
}

std::int64_t TFileStream::Size() {
  // A pipe, a console or a device has no size; an answer of 0 for a failure
  // would pass for one of them.
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(Native(handle_));
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    throw EReadError(LastSystemErrorText());
  }
  if (type != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(Native(handle_), &size)) throw EReadError(LastSystemErrorText());
  return size.QuadPart;
}

void TFileStream::SetSize(std::int64_t size) {
  if (size < 0) size = 0;
  const std::int64_t position = Position();
  LARGE_INTEGER target;
  target.QuadPart = size;
  if (!::SetFilePointerEx(Native(handle_), target, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(Native(handle_))) {
    const std::string reason = LastSystemErrorText();
    SetPosition(position);
    throw EWriteError(reason);
  }
  SetPosition(position);
}

std::string TFileStream::FailureReason() const {
  return failure_;
}

}  // namespace ssaver
