// An advisory lock that one editor of a file holds while it reads the file
// and replaces it, so that two edits of one file run one after the other
// instead of the later one losing the earlier one's changes.
//
// The lock lies on a byte range far past any file's end: it keeps other
// editors out but never readers, nor programs that hold the file with a
// share mode of their own (a running show). An editor replaces the file (a
// new file renamed over the old one), so a lock obtained after a wait may lie
// on a file that is no longer at the path: it is then let go and taken again
// on the file that is.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ssaver {

class TLockedFile;

class TEditLock {
 public:
  // Opens the file at path and locks it. When another editor holds it,
  // onWait is called once and the lock is waited for. Raises EFOpenError
  // ("Cannot open file %s" with the reason) when the file cannot be opened
  // or locked: on POSIX also when the file may not be written.
  TEditLock(const std::string& path, const std::function<void()>& onWait);
  // Releases the lock.
  ~TEditLock();
  TEditLock(const TEditLock&) = delete;
  TEditLock& operator=(const TEditLock&) = delete;

 private:
  std::unique_ptr<TLockedFile> file_;
};

}  // namespace ssaver
