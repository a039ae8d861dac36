// Standard input is read in pieces: the peak memory of hash, encrypt, decrypt
// and convert does not grow with the input. Measured as the growth between a small and a large
// input, so the baseline of a sanitizer build does not matter.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/codec/CodecRun.h"

namespace ssaver::testing {
namespace {

using StandardInputMemory = CodecRunTest;

// Peak resident kilobytes of ssaver-codec with args, fed size bytes on a pipe.
long PeakKilobytes(const std::string& program, std::vector<std::string> args, std::size_t size) {
  int pipe[2];
  if (::pipe(pipe) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipe[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[0]);
  if (spawned != 0) {
    ::close(pipe[1]);
    return -1;
  }
  std::string piece(1 << 20, 'x');
  for (std::size_t left = size; left > 0;) {
    const std::size_t n = std::min(left, piece.size());
    if (::write(pipe[1], piece.data(), n) != static_cast<ssize_t>(n)) break;
    left -= n;
  }
  ::close(pipe[1]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

TEST_F(StandardInputMemory, DoesNotGrowWithTheInput) {
  const std::string password = File("pw", "secret");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"hash"},
        {"encrypt", "--mode", "cbc", "--password-file", password},
        {"decrypt", "--mode", "cts", "--password-file", password},
        // Kept in a temporary file to be read twice, not in memory.
        {"convert", "--from", "4196", "--to", "16"}}) {
    const long small = PeakKilobytes(CodecPath(), args, 4 << 20);
    const long large = PeakKilobytes(CodecPath(), args, 68 << 20);
    ASSERT_GT(small, 0) << args[0];
    ASSERT_GT(large, 0) << args[0];
    // 64 MiB more input; a copy of it would show as 64 MiB more memory.
    EXPECT_LT(large - small, 16 << 10)
        << args[0] << ": " << small << " kB, then " << large << " kB";
  }
}

}  // namespace
}  // namespace ssaver::testing
