// Temporary files that must not outlive an interrupted program.
#pragma once

#include <string>

namespace ssaver {

// While it lives, SIGINT and SIGTERM first remove the file at path, then end
// the program by that signal as before. A signal the program ignores stays
// ignored. A few such files may be registered at once.
class TRemoveOnSignal {
 public:
  explicit TRemoveOnSignal(const std::string& path);
  ~TRemoveOnSignal();
  TRemoveOnSignal(const TRemoveOnSignal&) = delete;
  TRemoveOnSignal& operator=(const TRemoveOnSignal&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace ssaver
