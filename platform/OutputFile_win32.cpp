// The output rules on Windows: a device (NUL, CON, a pipe) is written in
// place, a folder is refused, and a regular file is written beside the target
// and put in place by ReplaceFileW (which keeps the target's attributes and
// security) or, for a new one, MoveFileExW. There is no execute permission to
// give. A symbolic link is followed to the file it leads to.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/OutputFile.h"
#include "platform/RemoveOnSignal.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

// The file a symbolic link at path leads to; path itself for anything else.
std::string FollowLink(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EFCreateError(path, LastSystemErrorText());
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
  if (n == 0) throw EFCreateError(path, reason);
  return Utf8FromWide(std::wstring_view(buffer.data(), n));
}

}  // namespace

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)), target_(path_) {
  const FileInfo info = GetFileInfo(path_);
  if (info.kind == FileKind::Directory) throw EFCreateError(path_, "is a directory");
  if (info.kind == FileKind::Other) {
    // Devices, consoles and pipes are written as they are.
    HANDLE h = ::CreateFileW(WideFromUtf8(path_).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw EFCreateError(path_, LastSystemErrorText());
    stream_ = std::make_unique<TFileStream>(reinterpret_cast<TNativeFile>(h), path_);
    inPlace_ = true;
    return;
  }
  if (info.kind == FileKind::Regular) {
    target_ = FollowLink(path_);
    existed_ = true;
  }
  const std::size_t slash = target_.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // CREATE_NEW never opens what is already there, so a file planted under
  // the guessed name is never written through; another name is tried. Delete
  // sharing lets an interrupted run remove the file while it is open.
  LARGE_INTEGER seed;
  ::QueryPerformanceCounter(&seed);
  std::uint64_t n =
      static_cast<std::uint64_t>(seed.QuadPart) ^ (::GetCurrentProcessId() * 0x9E3779B97F4A7C15ull);
  for (int attempt = 0; attempt < 100;
       ++attempt, n = n * 6364136223846793005ull + 1442695040888963407ull) {
    char suffix[17];
    for (int i = 0; i < 16; ++i) suffix[i] = "0123456789abcdef"[(n >> (i * 4)) & 15];
    suffix[16] = '\0';
    const std::string candidate = folder + "." + name + "." + suffix;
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

TOutputFile::~TOutputFile() {
  if (!committed_ && !inPlace_) {
    stream_.reset();
    ::DeleteFileW(WideFromUtf8(temporaryPath_).c_str());
  }
}

void TOutputFile::Commit(bool /*executable*/) {
  if (committed_) return;
  if (inPlace_) {
    stream_.reset();
    committed_ = true;
    return;
  }
  if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(stream_->Handle()))) {
    throw EFCreateError(path_, LastSystemErrorText());
  }
  stream_.reset();
  const std::wstring target = WideFromUtf8(target_);
  const std::wstring temporary = WideFromUtf8(temporaryPath_);
  // A target that ReplaceFileW cannot take over is replaced by a move.
  const bool replaced =
      (existed_ && ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) ||
      ::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!replaced) throw EFCreateError(path_, LastSystemErrorText());
  committed_ = true;
}

}  // namespace ssaver
