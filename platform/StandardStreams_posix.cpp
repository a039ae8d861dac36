/*
 * Gives the program's arguments and standard streams. Each stream is built on first use over a
 * duplicated descriptor and shared by later calls, while the questions about files and terminals
 * go to the original descriptors.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/StandardStreams.h"

namespace ssaver {

namespace {

// A duplicate, so that closing the stream leaves the descriptor itself open.
TFileStream* Adopt(int fd, const char* name) {
  // The duplicate is numbered 3 or higher, so it cannot land on a standard descriptor that happens
  // to be closed, and it closes on exec.
  return new TFileStream(::fcntl(fd, F_DUPFD_CLOEXEC, 3), name);
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

TStream& StandardInput() {
  static TFileStream* const stream = Adopt(STDIN_FILENO, "standard input");
  return *stream;
}

TStream& StandardOutput() {
  static TFileStream* const stream = Adopt(STDOUT_FILENO, "standard output");
  return *stream;
}

bool StandardInputIsRegularFile() {
  struct stat info {};
  return ::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode);
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

std::size_t StandardErrorColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace ssaver
