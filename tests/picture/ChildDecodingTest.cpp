// The decoding child ends with its parent, however the parent ends: killed
// while the child is busy, the parent leaves no child decoding on.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/picture/PictureSamples.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace ssaver {
namespace {

// The state letter of a process ('R', 'S', 'T', 'Z'...), nothing once it is gone.
std::optional<char> StateOf(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const std::size_t end = line.rfind(')');
  if (end == std::string::npos || end + 2 >= line.size()) return std::nullopt;
  return line[end + 2];
}

// The first process whose parent is pid.
std::optional<int> ChildOf(int pid) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &parent) == 2 && parent == pid) {
      return std::stoi(name);
    }
  }
  return std::nullopt;
}

TEST(ChildDecoding, TheChildEndsWithItsParentKilledWhileTheChildIsBusy) {
  std::vector<std::uint8_t> rgb(64 * 32 * 3, 90);
  const std::string heif = samples::HeifFile(rgb, 64, 32, 1, "");
  ASSERT_FALSE(heif.empty());
  const testing::ScratchFolder folder;
  const std::string picture = folder.Write("picture.heic", heif);
  testing::RunOptions options;
  options.input = testing::ChildInput::Pipe();
  testing::ChildProcess parent(SSAVER_DECODING_PARENT, {picture}, folder.Path(), options);
  ASSERT_TRUE(parent.WaitFor([&] {
    return parent.OutputSoFar().find("opened") != std::string::npos;
  })) << parent.OutputSoFar()
      << parent.ErrorsSoFar();
  const int parentPid = std::stoi(parent.OutputSoFar());
  const std::optional<int> child = ChildOf(parentPid);
  ASSERT_TRUE(child);
  // Stopped, the child stands for one deep in a long decoding: it reads
  // nothing, so only a signal can end it.
  ::kill(*child, SIGSTOP);
  parent.Signal(SIGKILL);
  parent.Finish();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::optional<char> state = StateOf(*child);
  while (state && *state != 'Z' && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    state = StateOf(*child);
  }
  EXPECT_TRUE(!state || *state == 'Z') << "the child is still there, state " << *state;
  if (state && *state != 'Z') ::kill(*child, SIGKILL);
}

}  // namespace
}  // namespace ssaver
