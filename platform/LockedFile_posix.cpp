// The edit lock as an open file description lock (fcntl F_OFD_SETLK): it
// belongs to this opening of the file, so closing another descriptor of the
// same file elsewhere in the process does not drop it, and it never meets
// the flock locks by which streams share files (a running show holds one).
// An exclusive fcntl lock needs the file open for writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Exception.h"
#include "platform/LockedFile.h"

namespace ssaver {

TLockedFile::TLockedFile(const std::string& path) : path_(path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EFOpenError(path, LastSystemErrorText());
  handle_ = fd;
}

TLockedFile::~TLockedFile() {
  ::close(static_cast<int>(handle_));
}

bool TLockedFile::Lock(bool wait) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kEditLockOffset);
  range.l_len = 1;
  for (;;) {
    if (::fcntl(static_cast<int>(handle_), wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0) {
      return true;
    }
    if (errno == EINTR) continue;
    if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
    throw EFOpenError(path_, "cannot lock it: " + LastSystemErrorText());
  }
}

FileIdentity TLockedFile::Identity() const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace ssaver
