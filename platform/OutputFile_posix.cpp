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

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, which ends
// the program before it can remove its temporary file or say why. Ignored,
// the write fails with EFBIG instead and is reported as a full disk is. A
// handler the program set stays.
void LetWritesPastTheSizeLimitFail() {
  static const bool done = [] {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      ::signal(SIGXFSZ, SIG_IGN);
    }
    return true;
  }();
  (void)done;
}

}  // namespace

void TOutputFile::OpenInPlace() {
  LetWritesPastTheSizeLimitFail();
  int fd = -1;
  do {
    fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EFCreateError(path_, LastSystemErrorText());
  stream_ = std::make_unique<TFileStream>(fd, path_);
}

std::string TOutputFile::FollowLink() const {
  struct stat link {};
  if (::lstat(path_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path_;
  char resolved[PATH_MAX];
  if (::realpath(path_.c_str(), resolved) == nullptr) {
    throw EFCreateError(path_, LastSystemErrorText());
  }
  return resolved;
}

void TOutputFile::CreateTemporary(const std::string& prefix) {
  const std::string name = prefix + "XXXXXX";
  std::vector<char> pattern(name.c_str(), name.c_str() + name.size() + 1);
  // mkstemp creates the file exclusively with a name nobody can predict.
  LetWritesPastTheSizeLimitFail();
  const TInterruptionsHeld held;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError(path_, LastSystemErrorText());
  temporaryPath_ = pattern.data();
  stream_ = std::make_unique<TFileStream>(fd, temporaryPath_);
  cleanup_ = std::make_unique<TRemoveOnSignal>(temporaryPath_);
}

void TOutputFile::MakeDurable(bool executable) {
  const int fd = static_cast<int>(stream_->Handle());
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
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    throw EFCreateError(path_, LastSystemErrorText());
  }
}

void TOutputFile::Replace() {
  if (std::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    throw EFCreateError(path_, LastSystemErrorText());
  }
}

void TOutputFile::RemoveTemporary() noexcept {
  ::unlink(temporaryPath_.c_str());
}

}  // namespace ssaver
