#include <fcntl.h>
#include <unistd.h>

#include "platform/StandardStreams.h"

namespace ssaver {

namespace {

// A duplicate, so that closing the stream leaves the descriptor itself open.
TFileStream* Adopt(int fd, const char* name) {
  return new TFileStream(::fcntl(fd, F_DUPFD_CLOEXEC, 3), name);
}

}  // namespace

TStream& StandardInput() {
  static TFileStream* const stream = Adopt(STDIN_FILENO, "standard input");
  return *stream;
}

TStream& StandardOutput() {
  static TFileStream* const stream = Adopt(STDOUT_FILENO, "standard output");
  return *stream;
}

}  // namespace ssaver
