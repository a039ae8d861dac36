// Runs ssaver-codec as a user does, in a temporary folder of its own, for the
// hash and cipher command tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace ssaver::testing {

namespace fs = std::filesystem;

using CodecResult = RunResult;

class CodecRunTest : public ::testing::Test {
 protected:
  static std::string CodecPath() {
    if (const char* bin = std::getenv("SSAVER_BIN_DIR")) {
      const fs::path path = fs::path(bin) / "ssaver-codec";
      if (fs::exists(path)) return path;
    }
    return SSAVER_CODEC_PATH;
  }

  // program with args, input on standard input; no shell unless asked for.
  CodecResult Run(const std::string& program, std::vector<std::string> args,
                  const std::string& input = {}) {
    return RunProgram(program, std::move(args), dir, input);
  }

  CodecResult Codec(std::vector<std::string> args, const std::string& input = {}) {
    return Run(CodecPath(), std::move(args), input);
  }

  // A file in the test's folder with the given bytes; answers its path.
  std::string File(const std::string& name, const std::string& bytes) {
    return scratch_.Write(name, bytes);
  }

 private:
  ScratchFolder scratch_;

 protected:
  const fs::path dir = scratch_.Path();
};

}  // namespace ssaver::testing
