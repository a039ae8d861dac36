// What every command-line tool of ssaver shares: the error and exit-status
// conventions, password files, and a progress bar on a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Exception.h"
#include "platform/SecureWipe.h"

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

// A password file's password: its bytes with one trailing "\n" or "\r\n"
// removed. Raises "Cannot open file %s" when it cannot be read.
SecretString ReadPasswordFile(const std::string& path);

// Reads all of standard input.
std::string ReadAllStdin();
// Writes all bytes to standard output; raises "Stream write error" on failure.
void WriteAllStdout(const void* data, std::size_t size);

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
