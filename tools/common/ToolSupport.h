// What every command-line tool of ssaver shares: the error and exit-status
// conventions, standard input and output, and a progress bar on a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Streams.h"

namespace ssaver::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A wrong command line: reported as "TOOL: MESSAGE" plus a pointer to --help, exit 2.
class UsageError : public Exception {
  using Exception::Exception;
};

// Runs body and turns what escapes it into one line on standard error:
// "TOOL: MESSAGE" with status 1, or status 2 for a UsageError. Never a trace.
int RunTool(const char* toolName, const std::function<int()>& body);

// Writes "TOOL: MESSAGE" or "TOOL: MESSAGE: REASON" as one line on standard
// error, with whatever would drive the terminal escaped as names are.
void ReportError(const char* toolName, const Exception& error);

// Up to size bytes of source: fewer only at its end. A failed read raises
// "Stream read error" with the system's reason.
std::size_t ReadSome(TStream& source, void* buffer, std::size_t size);
// ReadSome of standard input.
std::size_t ReadStdin(void* buffer, std::size_t size);
// All of source from its position to its end, whatever its kind.
std::string ReadToEnd(TStream& source);
// Writes all bytes to standard output; raises "Stream write error" (with
// the system's reason) on failure.
void WriteAllStdout(const void* data, std::size_t size);

// Raises EFCreateError for output, with the reason "it is also the input
// INPUT", when output names one of the files in inputs (device and inode,
// so other spellings and links of one file are caught too).
void RefuseOutputOverInput(const std::string& output, const std::vector<std::string>& inputs);

// A one-line progress bar on standard error, drawn only when standard error
// is a terminal and the work is large enough to be worth it.
class ProgressBar {
 public:
  ProgressBar(std::string label, std::int64_t total);
  ~ProgressBar();
  void Update(std::int64_t done);

 private:
  std::string label_;
  std::int64_t total_;
  bool active_;
  int lastPercent_ = -1;
};

}  // namespace ssaver::tools
