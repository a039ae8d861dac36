// The output steps on Windows: a regular file is put in place by ReplaceFileW
// (which keeps the target's attributes and security) or, for a new one,
// MoveFileExW. There is no execute permission to give.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Exception.h"
#include "platform/OutputFile.h"
#include "platform/RemoveOnSignal.h"
#include "platform/WideText_win32.h"

namespace ssaver {

void TOutputFile::OpenInPlace() {
  HANDLE h =
      ::CreateFileW(WideFromUtf8(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EFCreateError(path_, LastSystemErrorText());
  stream_ = std::make_unique<TFileStream>(reinterpret_cast<TNativeFile>(h), path_);
}

std::string TOutputFile::FollowLink() const {
  const std::wstring wide = WideFromUtf8(path_);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path_;
  }
  HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EFCreateError(path_, LastSystemErrorText());
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD n = 0;
  for (;;) {
    n = ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    VOLUME_NAME_DOS);
    if (n < buffer.size()) break;
    buffer.resize(n + 1);
  }
  const std::string reason = n == 0 ? LastSystemErrorText() : std::string();
  ::CloseHandle(h);
  if (n == 0) throw EFCreateError(path_, reason);
  return Utf8FromWide(std::wstring_view(buffer.data(), n));
}

void TOutputFile::CreateTemporary(const std::string& prefix) {
  // CREATE_NEW never opens what is already there; another name is tried.
  // Delete sharing lets an interrupted run remove the file while it is open.
  LARGE_INTEGER seed;
  ::QueryPerformanceCounter(&seed);
  std::uint64_t n =
      static_cast<std::uint64_t>(seed.QuadPart) ^ (::GetCurrentProcessId() * 0x9E3779B97F4A7C15ull);
  for (int attempt = 0; attempt < 100;
       ++attempt, n = n * 6364136223846793005ull + 1442695040888963407ull) {
    char suffix[17];
    for (int i = 0; i < 16; ++i) suffix[i] = "0123456789abcdef"[(n >> (i * 4)) & 15];
    suffix[16] = '\0';
    const std::string candidate = prefix + suffix;
    HANDLE h =
        ::CreateFileW(WideFromUtf8(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      temporaryPath_ = candidate;
      stream_ = std::make_unique<TFileStream>(reinterpret_cast<TNativeFile>(h), temporaryPath_);
      cleanup_ = std::make_unique<TRemoveOnSignal>(temporaryPath_);
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  throw EFCreateError(path_, LastSystemErrorText());
}

void TOutputFile::MakeDurable(bool /*executable*/) {
  if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(stream_->Handle()))) {
    throw EFCreateError(path_, LastSystemErrorText());
  }
}

void TOutputFile::Replace() {
  const std::wstring target = WideFromUtf8(target_);
  const std::wstring temporary = WideFromUtf8(temporaryPath_);
  // A target that ReplaceFileW cannot take over is replaced by a move.
  const bool replaced =
      (existed_ && ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) ||
      ::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!replaced) throw EFCreateError(path_, LastSystemErrorText());
}

void TOutputFile::RemoveTemporary() noexcept {
  ::DeleteFileW(WideFromUtf8(temporaryPath_).c_str());
}

}  // namespace ssaver
