// Runs a program as a user does: a separate process, its exit status, its
// standard output and standard error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ssaver::testing {

struct RunResult {
  int status = -1;  // the exit status; 128 + the signal that ended it
  std::string out, err;
};

// program (looked up in PATH when it has no slash) with args, no shell, input
// on standard input, in folder (empty: this one). The input and outputs pass
// through files in io, a folder of the caller's.
RunResult RunProgram(const std::string& program, std::vector<std::string> args,
                     const std::filesystem::path& io, const std::string& input = {},
                     const std::filesystem::path& folder = {});

}  // namespace ssaver::testing
