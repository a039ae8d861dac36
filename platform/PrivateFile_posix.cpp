#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Format.h"

namespace ssaver {

namespace {

class TDescriptor {
 public:
  explicit TDescriptor(int fd) : fd_(fd) {}
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

TPrivateFile Refused(std::string reason) {
  TPrivateFile file;
  file.status = TPrivateFile::Status::Refused;
  file.reason = std::move(reason);
  return file;
}

}  // namespace

TPrivateFile ReadPrivateFile(const std::string& path, std::size_t limit) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; the
  // checks are made on what was opened, not on the name.
  const TDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return TPrivateFile{};
    return Refused(std::strerror(errno));
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return Refused(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Refused("it is not a regular file");
  if (info.st_uid != ::geteuid()) return Refused("it belongs to another user");
  if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    return Refused("it is readable by group or others (make it private: chmod 600)");
  }
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    return Refused(FormatText("it is larger than %zu bytes", limit));
  }
  TPrivateFile file;
  file.status = TPrivateFile::Status::Read;
  std::string& bytes = file.content.Edit();
  // One byte more than the limit tells a file that grew since fstat.
  bytes.resize(limit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      file.content.Wipe();
      return Refused(std::strerror(error));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > limit) {
    file.content.Wipe();
    return Refused(FormatText("it is larger than %zu bytes", limit));
  }
  // Shrinking in place leaves no copy; the tail is wiped with the string.
  SecureZero(bytes.data() + got, bytes.size() - got);
  bytes.resize(got);
  return file;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

}  // namespace ssaver
