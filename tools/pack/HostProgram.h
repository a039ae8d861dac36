// A host's own program run by install-saver (xscreensaver-command,
// gsettings): started directly with its arguments, never through a shell,
// and never waited for past a deadline.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ssaver::tools {

struct TProgramRun {
  int status = -1;  // the exit status; -1 when it did not end by itself in time
  std::string out;  // what it wrote on standard output
};

// Runs words[0] (looked up in PATH) with the rest as its arguments and waits
// for it at most seconds; one still running then is killed. Its standard
// error is dropped when quiet, else shared with ours. Nothing when the
// program cannot be started (not installed; not on this platform).
std::optional<TProgramRun> RunHostProgram(const std::vector<std::string>& words, bool quiet,
                                          int seconds);

}  // namespace ssaver::tools
