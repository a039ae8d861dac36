// Writing a file so that nobody ever sees it half-written: the bytes go to a
// new temporary file beside the target, and Commit moves it over the target
// in one rename. Dropped without Commit, the temporary file is removed and
// the target is left as it was.
#pragma once

#include <memory>
#include <string>

#include "platform/Streams.h"

namespace ssaver {

class TAtomicFile {
 public:
  // Creates the temporary file (exclusively, readable by the owner only).
  // Raises EFCreateError ("Cannot create file %s" with path) when it cannot.
  explicit TAtomicFile(std::string path);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Where the new content goes.
  TStream& Stream() noexcept { return *stream_; }

  // Flushes the content to disk, gives the file the usual permissions of a
  // new file (with the execute bits when executable), and renames it over
  // the target. Raises EFCreateError when any of that fails.
  void Commit(bool executable);

 private:
  std::string path_;
  std::string temporaryPath_;
  std::unique_ptr<TFileStream> stream_;
  bool committed_ = false;
};

}  // namespace ssaver
