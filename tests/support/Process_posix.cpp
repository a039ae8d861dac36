/*
 * Starts a program with redirected standard streams, feeds and watches it while it runs, and
 * collects its exit status and peak memory. The constructor spawns it; Feed and CloseInput work on
 * the write end of a piped input, and WaitFor polls the caller's condition. Ended, Finish and the
 * destructor learn of the program's end through Reap, which sets ended_. That flag keeps the
 * process from being waited for twice, or signalled once its number may belong to another process.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

extern char** environ;

namespace ssaver::testing {

namespace {

// A program that stops reading its input must not end the test with
// SIGPIPE: the test ignores it, and its programs start with the default.
void IgnoreBrokenPipes() {
  // The initialiser of a static runs once, however many programs a test starts.
  static const bool ignored = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args,
                           std::filesystem::path io, RunOptions options)
    : out_(options.output.empty() ? io / ".stdout" : options.output),
      err_(io / ".stderr"),
      outputKept_(options.output.empty()) {
  IgnoreBrokenPipes();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe[2] = {-1, -1};
  const ChildInput& input = options.input;
  if (input.kind == ChildInput::Kind::File) {
    const std::filesystem::path in = io / ".stdin";
    WriteWholeFile(in, input.bytes);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  } else if (input.kind == ChildInput::Kind::Pipe) {
    // Close-on-exec keeps the write end out of the program, which would otherwise hold its own
    // input open and never see it end. The copy dup2 makes as descriptor 0 does stay open.
    if (::pipe2(pipe, O_CLOEXEC) == 0) posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, input.fd, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!options.folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so the default has to be asked for here.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const bool piped = input.kind == ChildInput::Kind::Pipe && pipe[0] >= 0;
  pid_t pid = -1;
  if ((input.kind != ChildInput::Kind::Pipe || piped) &&
      posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) == 0) {
    pid_ = pid;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its copy of the read end; while it held one, a write to a program that had
  // stopped reading would block on a full pipe instead of failing. The first bytes are fed only
  // after the start, because more than the pipe can hold needs a reader.
  if (piped) {
    ::close(pipe[0]);
    input_ = pipe[1];
    if (Started()) Feed(input.bytes);
  }
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (Started() && !ended_) {
    ::kill(pid_, SIGKILL);
    // Waiting after the kill leaves no zombie process behind.
    Reap(true);
  }
}

std::string ChildProcess::OutputSoFar() const {
  // Output sent to a file of the caller's choice is not read back; the answer is then empty.
  return outputKept_ ? ReadWholeFile(out_) : "";
}

std::string ChildProcess::ErrorsSoFar() const {
  return ReadWholeFile(err_);
}

bool ChildProcess::Feed(std::string_view bytes) {
  while (!bytes.empty() && input_ >= 0) {
    const ssize_t n = ::write(input_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write to a pipe may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return bytes.empty();
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool ChildProcess::WaitFor(const std::function<bool()>& condition,
                           std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    if (condition()) return true;
    // Once it has ended nothing changes any more: one last look.
    if (Ended()) return condition();
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ChildProcess::WaitForErrors(std::string_view text) {
  return WaitFor([&] { return ErrorsSoFar().find(text) != std::string::npos; });
}

bool ChildProcess::Ended() {
  if (Started() && !ended_) Reap(false);
  return !Started() || ended_;
}

void ChildProcess::Signal(int signal) {
  if (Started() && !ended_) ::kill(pid_, signal);
}

void ChildProcess::Reap(bool wait) {
  int status = 0;
  rusage usage{};
  pid_t reaped;
  do {
    reaped = ::wait4(pid_, &status, wait ? 0 : WNOHANG, &usage);
  } while (reaped < 0 && errno == EINTR);
  // With WNOHANG, wait4 answers 0 while the program still runs; nothing is recorded then and a
  // later call tries again.
  if (reaped != pid_) return;
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  peakKilobytes_ = usage.ru_maxrss;
}

RunResult ChildProcess::Finish() {
  CloseInput();
  if (Started() && !ended_) Reap(true);
  RunResult result;
  // Still -1 when the program never started, since Reap is not called then.
  result.status = status_;
  result.peakKilobytes = peakKilobytes_;
  result.out = OutputSoFar();
  result.err = ErrorsSoFar();
  return result;
}

}  // namespace ssaver::testing
