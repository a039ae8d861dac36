#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/Exception.h"
#include "platform/OutputFile.h"
#include "platform/RemoveOnSignal.h"

namespace ssaver {

namespace {

// Holds SIGINT and SIGTERM back while it lives: one that came between the
// temporary file's creation and the arming of its removal would leave it.
class TInterruptionsHeld {
 public:
  TInterruptionsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    ::sigaddset(&held, SIGINT);
    ::sigaddset(&held, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~TInterruptionsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  TInterruptionsHeld(const TInterruptionsHeld&) = delete;
  TInterruptionsHeld& operator=(const TInterruptionsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)), target_(path_) {
  struct stat info {};
  const bool exists = ::stat(path_.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) throw EFCreateError(path_, "is a directory");
  if (exists && !S_ISREG(info.st_mode)) {
    // Devices, FIFOs and terminals are written as they are.
    int fd = -1;
    do {
      fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw EFCreateError(path_, LastSystemErrorText());
    stream_ = std::make_unique<TFileStream>(fd, path_);
    inPlace_ = true;
    return;
  }
  if (exists) {
    // Through a symbolic link: the file it leads to is replaced, the link kept.
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char resolved[PATH_MAX];
      if (::realpath(path_.c_str(), resolved) == nullptr) {
        throw EFCreateError(path_, LastSystemErrorText());
      }
      target_ = resolved;
    }
    existed_ = true;
  }
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkstemp creates the file exclusively with a name nobody can predict, so
  // no link planted beside the target can redirect what we write.
  const TInterruptionsHeld held;
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError(path_, LastSystemErrorText());
  temporaryPath_ = buffer.data();
  stream_ = std::make_unique<TFileStream>(fd, temporaryPath_);
  cleanup_ = std::make_unique<TRemoveOnSignal>(temporaryPath_);
}

TOutputFile::~TOutputFile() {
  if (!committed_ && !inPlace_) {
    stream_.reset();
    ::unlink(temporaryPath_.c_str());
  }
}

void TOutputFile::Commit(bool executable) {
  if (committed_) return;
  const int fd = stream_->Handle();
  if (inPlace_) {
    stream_.reset();
    committed_ = true;
    return;
  }
  mode_t mode = 0;
  struct stat old {};
  if (existed_ && ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
    // Keep the owner and group where allowed; a set-id bit never passes to
    // a file owned by someone else.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    if (executable) mode |= (mode & 0444) >> 2;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = (executable ? 0777 : 0666) & ~mask;
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
    throw EFCreateError(path_, LastSystemErrorText());
  stream_.reset();
  if (std::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    throw EFCreateError(path_, LastSystemErrorText());
  }
  committed_ = true;
}

}  // namespace ssaver
