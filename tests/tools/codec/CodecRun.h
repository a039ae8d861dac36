// Runs ssaver-codec as a user does, in a temporary folder of its own, for the
// hash and cipher command tests.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace ssaver::testing {

namespace fs = std::filesystem;

struct CodecResult {
  int status = -1;
  std::string out, err;
};

inline std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class CodecRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ssaver-codec-cipher-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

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
    const fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
    WriteWholeFile(in, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CodecResult result;
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadWholeFile(out);
    result.err = ReadWholeFile(err);
    return result;
  }

  CodecResult Codec(std::vector<std::string> args, const std::string& input = {}) {
    return Run(CodecPath(), std::move(args), input);
  }

  // A file in the test's folder with the given bytes; answers its path.
  std::string File(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    WriteWholeFile(path, bytes);
    return path;
  }

  fs::path dir;
};

}  // namespace ssaver::testing
