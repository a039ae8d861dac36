/*
 * Runs a program with a deadline and collects its standard output through a pipe. The child is
 * spawned with its descriptors redirected, then the parent alternates between poll and read until
 * the output ends or the time is up. After that it kills a child that is late, reaps it and turns
 * its wait status into a plain number.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tools/pack/HostProgram.h"

extern char** environ;

namespace ssaver::tools {

std::optional<TProgramRun> RunHostProgram(const std::vector<std::string>& words, bool quiet,
                                          int seconds) {
  int pipeEnds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy that adddup2 makes on
  // its standard output stays open.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (started != 0) {
    ::close(pipeEnds[0]);
    return std::nullopt;
  }

  TProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left is cut to 0 and counts as timed out. poll therefore never gets
    // a negative timeout, which would wait without end.
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd wanted{pipeEnds[0], POLLIN, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the program closed its output: it has ended or soon will
    // Past 64 KiB the output is still read but dropped, since a child facing a full pipe would
    // block in its write until the deadline.
    if (run.out.size() < 65536) run.out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  // Our own child, started above: one that overstays its deadline is ended.
  if (timedOut) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3; death by a signal gives -1, and so does a timeout, even if the child
  // managed to exit just before the kill.
  run.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace ssaver::tools
