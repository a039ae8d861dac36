#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/PrivateFileOpen.h"

namespace ssaver {

TPrivateFileOpening OpenPrivateFile(const std::string& path) {
  TPrivateFileOpening opened;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      opened.status = TPrivateFile::Status::Refused;
      opened.reason = LastSystemErrorText();
    }
    return opened;
  }
  auto stream = std::make_unique<TFileStream>(fd, path);
  opened.status = TPrivateFile::Status::Refused;
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    opened.reason = LastSystemErrorText();
  } else if (!S_ISREG(info.st_mode)) {
    opened.reason = "it is not a regular file";
  } else if (info.st_uid != ::geteuid()) {
    opened.reason = "it belongs to another user";
  } else if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    opened.reason = "it is readable by group or others (make it private: chmod 600)";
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
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

}  // namespace ssaver
