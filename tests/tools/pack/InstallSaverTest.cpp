// Registering a show with XScreenSaver: the edit of ~/.xscreensaver's programs
// list, and the command as a user runs it.
#include "tools/pack/InstallSaver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace ssaver::tools {
namespace {

namespace fs = std::filesystem;
using namespace ssaver::testing;

const std::string kEntry = "\t\t\t\t/s/show.scr --root\t\t\t    \\n";

TEST(InstallSaver, AddsOneEntryAndKeepsEveryOtherLine) {
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"no file", "",
       "# XScreenSaver preferences; the list below was started by ssaver-pack.\n"
       "programs:\t\t\t\t\t\t\t\t      \\\n" +
           kEntry + "\n"},
      {"no list", "mode:\t\tone\nselected:\t0\n",
       "mode:\t\tone\nselected:\t0\nprograms:\t\t\t\t\t\t\t\t      \\\n" + kEntry + "\n"},
      {"no final line break", "lock:\tFalse",
       "lock:\tFalse\nprograms:\t\t\t\t\t\t\t\t      \\\n" + kEntry + "\n"},
      {"the daemon's own layout, lines around kept",
       "timeout:\t0:10:00\nprograms:\t\t\\\n\t\t\t\tmaze --root\t\t\t    \\n\\\n"
       "- GL: \t\t\t\tgears --root\t\t\t    \\n\n\n\npointerPollTime: 0:00:05\n",
       "timeout:\t0:10:00\nprograms:\t\t\\\n\t\t\t\tmaze --root\t\t\t    \\n\\\n"
       "- GL: \t\t\t\tgears --root\t\t\t    \\n\\\n" +
           kEntry + "\n\n\npointerPollTime: 0:00:05\n"},
      {"a last entry without its \\n", "programs: \\\n  maze --root  \n",
       "programs: \\\n  maze --root \\n\\\n" + kEntry + "\n"},
      {"a one-line list", "programs: maze --root\n",
       "programs: maze --root \\n\\\n" + kEntry + "\n"},
      {"an empty list", "programs:\n", "programs:\t\\\n" + kEntry + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TProgramsEdit edit = AddXScreenSaverProgram(c.before, "/s/show.scr", "--root");
    EXPECT_TRUE(edit.changed);
    EXPECT_EQ(edit.text, c.after);
    // Idempotent: the result already holds the entry.
    const TProgramsEdit again = AddXScreenSaverProgram(edit.text, "/s/show.scr", "--root");
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.text, edit.text);
  }
}

TEST(InstallSaver, AnEntryRunningTheSameProgramCountsAsThere) {
  for (const std::string list : {
           "programs: /s/show.scr --root\n",
           "programs: \\\n  maze --root \\n\\\n-\t/s/show.scr --root  \\n\n",
           "programs: \\\n  \"My photos\" /s/show.scr -root \\n\\\n  maze --root \\n\n",
           "programs: \\\n  GL: /s/show.scr \\n\n",
       }) {
    SCOPED_TRACE(list);
    EXPECT_FALSE(AddXScreenSaverProgram(list, "/s/show.scr", "--root").changed);
  }
  // A program whose path merely starts with ours is another one.
  EXPECT_TRUE(AddXScreenSaverProgram("programs: /s/show.scr.old --root\n", "/s/show.scr", "--root")
                  .changed);
}

TEST(InstallSaver, PathsAreOneShellWord) {
  EXPECT_EQ(ShellQuote("/home/u/photos.scr"), "/home/u/photos.scr");
  EXPECT_EQ(ShellQuote("/home/u/my photos.scr"), "'/home/u/my photos.scr'");
  EXPECT_EQ(ShellQuote("/h/it's;$(x).scr"), "'/h/it'\\''s;$(x).scr'");
}

// HOME names path while it lives, as before afterwards.
class THomeFolder {
 public:
  explicit THomeFolder(const fs::path& path) {
    if (const char* home = std::getenv("HOME")) saved_ = home;
    ::setenv("HOME", path.c_str(), 1);
  }
  ~THomeFolder() {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  THomeFolder(const THomeFolder&) = delete;
  THomeFolder& operator=(const THomeFolder&) = delete;

 private:
  std::optional<std::string> saved_;
};

// The command in a home folder of its own: a backup of what it changed, no
// second entry, and the shows it refuses.
TEST(InstallSaver, CommandRegistersABoundShowOnce) {
  const ScratchFolder scratch, io;
  const fs::path home = scratch.Path();
  const THomeFolder homeFolder(home);
  RunResult last;
  // args: words separated by single spaces.
  const auto run = [&](const std::string& args) {
    std::vector<std::string> words;
    std::istringstream split(args);
    for (std::string word; split >> word;) words.push_back(word);
    last = RunProgram(SSAVER_PACK_PATH, words, io.Path(), {}, home);
    return last.status;
  };
  const char* sources = std::getenv("SSAVER_SOURCE_DIR");
  ASSERT_NE(sources, nullptr) << "SSAVER_SOURCE_DIR must name the source tree";
  fs::copy_file(fs::path(sources) / "samples/moon.jpg", home / "one.jpg");
  ASSERT_EQ(run("bind --output show.scr one.jpg"), 0) << last.err;
  WriteWholeFile(home / ".xscreensaver", "mode:\t\tone\nselected:\t0\nlock:\t\tFalse\n");

  EXPECT_EQ(run("install-saver show.scr"), 0) << last.err;
  const std::string once = ReadWholeFile(home / ".xscreensaver");
  EXPECT_NE(once.find("mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nprograms:"), std::string::npos);
  EXPECT_NE(once.find("\t" + (home / "show.scr").string() + " --root\t"), std::string::npos)
      << once;
  EXPECT_EQ(ReadWholeFile(home / ".xscreensaver.bak"),
            "mode:\t\tone\nselected:\t0\nlock:\t\tFalse\n");

  EXPECT_EQ(run("install-saver ./show.scr"), 0);
  EXPECT_EQ(ReadWholeFile(home / ".xscreensaver"), once);
  EXPECT_NE(last.out.find("already"), std::string::npos);

  const struct {
    const char* args;
    int status;
    const char* message;
  } refusals[] = {
      {"install-saver", 2, "install-saver needs exactly one SHOW"},
      {"install-saver missing.scr", 1, "it is not a regular file"},
      {"install-saver one.jpg", 1, "it is not executable"},
      {"install-saver /bin/true", 1,
       "Invalid signature in EXE file, cannot extract files from it!"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.args);
    EXPECT_EQ(run(r.args), r.status);
    EXPECT_NE(last.err.find(r.message), std::string::npos) << last.err;
  }
  chmod((home / "one.jpg").c_str(), 0755);
  EXPECT_EQ(run("install-saver one.jpg"), 1);
  EXPECT_EQ(ReadWholeFile(home / ".xscreensaver"), once);
}

}  // namespace
}  // namespace ssaver::tools
