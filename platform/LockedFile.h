// Each platform's part of TEditLock: a file opened for the edit lock, and the
// lock on its range past the end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileInfo.h"

namespace ssaver {

// Where the lock lies: far past the end of any file, so no read or write of
// the file's bytes ever meets it.
inline constexpr std::uint64_t kEditLockOffset = std::uint64_t{1} << 62;

class TLockedFile {
 public:
  // Opens path, sharing it with everyone (also with a later rename over it).
  // POSIX opens it for writing, which an exclusive lock needs there. Raises
  // EFOpenError with the reason.
  explicit TLockedFile(const std::string& path);
  // Closing the file releases its lock.
  ~TLockedFile();
  TLockedFile(const TLockedFile&) = delete;
  TLockedFile& operator=(const TLockedFile&) = delete;

  // Takes the lock; without wait, answers false when another holder has it.
  // Raises EFOpenError when the system cannot lock the file.
  bool Lock(bool wait);
  // The file that was opened, whatever its path now names.
  FileIdentity Identity() const;

 private:
  std::string path_;
  std::intptr_t handle_;
};

}  // namespace ssaver
