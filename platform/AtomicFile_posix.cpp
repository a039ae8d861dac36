/*
 * Writes new content to a hidden temporary file beside the target, and Commit renames it over the
 * target in one step. Without a successful Commit, the destructor deletes the temporary and the
 * target stays untouched.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/Exception.h"

namespace ssaver {

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)) {
  // For "/a/b.txt" the pattern is "/a/.b.txt.XXXXXX"; sharing the target's folder keeps the later
  // rename within one filesystem.
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkstemp creates the file exclusively with a name nobody can predict, so
  // no link planted beside the target can redirect what we write.
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError(path_);
  temporaryPath_ = buffer.data();
  stream_ = std::make_unique<TFileStream>(fd, temporaryPath_);
}

TAtomicFile::~TAtomicFile() {
  if (!committed_) {
    stream_.reset();
    ::unlink(temporaryPath_.c_str());
  }
}

void TAtomicFile::Commit(bool executable) {
  if (committed_) return;
  // The umask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = (executable ? 0777 : 0666) & ~mask;
  const int fd = stream_->Handle();
  // Syncing before the rename keeps a crash from leaving the target's name on unwritten data.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) throw EFCreateError(path_);
  stream_.reset();
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) throw EFCreateError(path_);
  committed_ = true;
}

}  // namespace ssaver
