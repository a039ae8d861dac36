// Runs a program as a user does: a separate process, its exit status, its
// standard output and standard error, and the most memory it held. Standard
// input is a file, a pipe fed while the program runs, or a descriptor of the
// caller's; a running program can be watched for a condition and be sent a
// signal. POSIX only, like the tests that run programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ssaver::testing {

struct RunResult {
  int status = -1;  // the exit status; 128 + the signal that ended it; -1: it did not start
  std::string out, err;
  long peakKilobytes = 0;  // the most resident memory it held
};

// Where a program's standard input comes from.
struct ChildInput {
  enum class Kind { File, Pipe, Descriptor };
  // A regular file holding bytes, as a shell's "<" gives.
  static ChildInput File(std::string bytes) { return {Kind::File, std::move(bytes), -1}; }
  // A pipe holding bytes, then whatever Feed adds; it ends at CloseInput or Finish.
  static ChildInput Pipe(std::string bytes = {}) { return {Kind::Pipe, std::move(bytes), -1}; }
  // The caller's descriptor, which stays open and the caller's.
  static ChildInput Descriptor(int fd) { return {Kind::Descriptor, {}, fd}; }

  Kind kind = Kind::File;
  std::string bytes;
  int fd = -1;
};

struct RunOptions {
  ChildInput input = ChildInput::File({});
  std::filesystem::path folder;  // where it runs; empty: where the test runs
  std::filesystem::path output;  // standard output to this file; empty: kept for RunResult::out
};

// A program started with args (looked up in PATH when it has no slash), no
// shell. Its standard output and error pass through files in io, a folder of
// the caller's. A program still running when the object goes is killed.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, std::vector<std::string> args, std::filesystem::path io,
               RunOptions options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // What it has written so far.
  std::string OutputSoFar() const;
  std::string ErrorsSoFar() const;

  // More standard input on a pipe; false once the program no longer reads.
  bool Feed(std::string_view bytes);
  void CloseInput();

  // Polls condition until it holds (true), or the program has ended or the
  // deadline has passed without it holding (false).
  bool WaitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(30));
  // WaitFor standard error to hold text.
  bool WaitForErrors(std::string_view text);
  bool Ended();
  void Signal(int signal);

  // Ends a piped input, waits for the program's end and answers what it did.
  RunResult Finish();

 private:
  void Reap(bool wait);

  std::filesystem::path out_, err_;
  bool outputKept_ = true;
  int pid_ = -1;
  int input_ = -1;  // the write end of a piped input
  bool ended_ = false;
  int status_ = -1;
  long peakKilobytes_ = 0;
};

// Runs a program to its end; see ChildProcess.
inline RunResult RunProgram(const std::string& program, std::vector<std::string> args,
                            const std::filesystem::path& io, RunOptions options) {
  return ChildProcess(program, std::move(args), io, std::move(options)).Finish();
}

// The same with standard input from a file holding input, in folder (empty:
// where the test runs).
inline RunResult RunProgram(const std::string& program, std::vector<std::string> args,
                            const std::filesystem::path& io, const std::string& input = {},
                            const std::filesystem::path& folder = {}) {
  RunOptions options;
  options.input = ChildInput::File(input);
  options.folder = folder;
  return RunProgram(program, std::move(args), io, std::move(options));
}

}  // namespace ssaver::testing
