/*
 * Opens a private file and judges it by its descriptor, so that a name switched after the open
 * cannot change which file was checked. Once the file is open, OpenPrivateFile starts from Refused
 * and turns to Read only when type, owner and mode all pass; only then does the stream go to the
 * caller. HomeDirectory stands apart and shares no state with it.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/PrivateFileOpen.h"

namespace ssaver {

namespace {

// lstat examines the name itself, where open and fstat follow a link to its target.
bool IsLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Why group or others' access refuses the file; none when they have none.
const char* SharedAccess(mode_t mode, bool link) {
  // Mode 0640 is refused here, 0620 by the write test below, and 0600 passes both; 0666 is
  // reported as readable only.
  if ((mode & (S_IRGRP | S_IROTH)) != 0) {
    return link ? "it is a link to a file readable by group or others"
                : "it is readable by group or others (make it private: chmod 600)";
  }
  // Whoever may write it may put a password of their own choosing there.
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) {
    return link ? "it is a link to a file writable by group or others"
                : "it is writable by group or others (make it private: chmod 600)";
  }
  return nullptr;
}

}  // namespace

TPrivateFileOpening OpenPrivateFile(const std::string& path) {
  TPrivateFileOpening opened;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // A dangling link fails with ENOENT too, as open follows it; only a name that is no link
    // counts as missing.
    if (error == ENOENT || error == ENOTDIR) {
      if (!IsLink(path)) return opened;
      opened.status = TPrivateFile::Status::Refused;
      opened.reason = kPrivateFileLinkToMissing;
      return opened;
    }
    opened.status = TPrivateFile::Status::Refused;
    errno = error;
    opened.reason = LastSystemErrorText();
    return opened;
  }
  auto stream = std::make_unique<TFileStream>(fd, path);
  opened.status = TPrivateFile::Status::Refused;
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    opened.reason = LastSystemErrorText();
    return opened;
  }
  const bool link = IsLink(path);
  if (!S_ISREG(info.st_mode)) {
    opened.reason = kPrivateFileNotRegular;
  } else if (info.st_uid != ::geteuid()) {
    opened.reason = PrivateFileNotOwned(link);
  } else if (const char* shared = SharedAccess(info.st_mode, link)) {
    opened.reason = shared;
  } else {
    opened.status = TPrivateFile::Status::Read;
    opened.stream = std::move(stream);
    opened.size = static_cast<std::uint64_t>(info.st_size);
  }
  return opened;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  // The entry may sit in static storage that a later call overwrites, so the folder is returned as
  // a copy.
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

}  // namespace ssaver
