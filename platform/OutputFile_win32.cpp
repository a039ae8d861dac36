#include <windows.h>

#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/WideText_win32.h"

namespace ssaver {

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)) {
  const std::size_t slash = path_.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // CREATE_NEW never opens what is already there, so a file planted under
  // the guessed name is never written through; another name is tried.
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
    HANDLE h = ::CreateFileW(WideFromUtf8(candidate).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      temporaryPath_ = candidate;
      stream_ = std::make_unique<TFileStream>(reinterpret_cast<TNativeFile>(h), temporaryPath_);
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  throw EFCreateError(path_);
}

TAtomicFile::~TAtomicFile() {
  if (!committed_) {
    stream_.reset();
    ::DeleteFileW(WideFromUtf8(temporaryPath_).c_str());
  }
}

void TAtomicFile::Commit(bool /*executable*/) {
  if (committed_) return;
  if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(stream_->Handle()))) throw EFCreateError(path_);
  stream_.reset();
  const std::wstring target = WideFromUtf8(path_);
  const std::wstring temporary = WideFromUtf8(temporaryPath_);
  // ReplaceFileW keeps the target's attributes and security; a target that
  // does not exist yet is simply moved into place.
  if (!::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr) &&
      !::MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw EFCreateError(path_);
  }
  committed_ = true;
}

}  // namespace ssaver
