// Registering a show with XScreenSaver: the edit of ~/.xscreensaver's programs
// list, and the command as a user runs it.
#include "tools/pack/InstallSaver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// The show's number as the daemon counts: every entry from 0, disabled ones
// included, blank ones (after the last "\n") not; an entry already there
// keeps its number.
TEST(InstallSaver, TheShowsNumberInTheList) {
  const struct {
    std::string list;
    std::size_t index;
  } cases[] = {
      {"", 0},
      {"programs:\n", 0},
      {"programs: maze --root\n", 1},
      {"programs: \\\n  maze --root \\n\\\n-\tGL: gears --root \\n\\\n  \"X\" xeyes \\n\\\n \\n\n",
       3},
      {"programs: \\\n  maze --root \\n\\\n- /s/show.scr --root \\n\\\n  xeyes \\n\n", 1},
      {"programs: /s/show.scr --root \\n maze \\n\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const TProgramsEdit edit = AddXScreenSaverProgram(c.list, "/s/show.scr", "--root");
    EXPECT_EQ(edit.index, c.index);
    EXPECT_EQ(AddXScreenSaverProgram(edit.text, "/s/show.scr", "--root").index, c.index);
  }
}

TEST(InstallSaver, SelectingSetsModeAndNumberAndKeepsTheRest) {
  const std::string list = "programs: \\\n  mode: --root \\n\\\n  selected: 1 \\n\n";
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"neither there", "lock:\tFalse\n", "lock:\tFalse\nmode:\t\tone\nselected:\t4\n"},
      {"both there", "mode:\t\trandom\nlock: False\nselected:  -1\n",
       "mode:\t\tone\nlock: False\nselected:\t4\n"},
      {"resource forms, a value continued", "*mode: \\\nblank\n*selected: 0\n",
       "mode:\t\tone\nselected:\t4\n"},
      {"lines of the programs list are no settings", list, list + "mode:\t\tone\nselected:\t4\n"},
      {"no final line break", "mode: one", "mode: one\nselected:\t4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TProgramsEdit edit = SelectXScreenSaverProgram(c.before, 4);
    EXPECT_TRUE(edit.changed);
    EXPECT_EQ(edit.text, c.after);
    const TProgramsEdit again = SelectXScreenSaverProgram(edit.text, 4);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.text, edit.text);
  }
  // Already so, in any spacing: the file stays byte for byte.
  EXPECT_FALSE(SelectXScreenSaverProgram("mode: one \nselected:4", 4).changed);
}

TEST(InstallSaver, PathsAreOneShellWord) {
  EXPECT_EQ(ShellQuote("/home/u/photos.scr"), "/home/u/photos.scr");
  EXPECT_EQ(ShellQuote("/home/u/my photos.scr"), "'/home/u/my photos.scr'");
  EXPECT_EQ(ShellQuote("/h/it's;$(x).scr"), "'/h/it'\\''s;$(x).scr'");
}

// Every path is written in a form the daemon runs as a command, and read back
// as the same program, so a second registration adds nothing.
TEST(InstallSaver, EntriesAreReadBackAsTheyAreWritten) {
  const struct {
    const char* path;
    const char* command;
  } cases[] = {
      {"/s/show.scr", "/s/show.scr --root"},
      {"/s/my photos/show.scr", "'/s/my photos/show.scr' --root"},
      // The daemon takes a word with a colon for a visual's name, quoted or not.
      {"/s/a:b/show.scr", "default: /s/a:b/show.scr --root"},
      {"/s/it's a:b.scr", "default: '/s/it'\\''s a:b.scr' --root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TProgramsEdit edit = AddXScreenSaverProgram("programs: maze --root\n", c.path, "--root");
    EXPECT_NE(edit.text.find("\t\t\t\t" + std::string(c.command) + "\t"), std::string::npos)
        << edit.text;
    EXPECT_FALSE(AddXScreenSaverProgram(edit.text, c.path, "--root").changed);
  }
  // What the daemon reads as visual "/s/a" running "b/show.scr" runs another program.
  EXPECT_TRUE(
      AddXScreenSaverProgram("programs: /s/a:b/show.scr --root\n", "/s/a:b/show.scr", "--root")
          .changed);
  // Entries written by hand, quoted other ways.
  for (const std::string list : {"programs: \"Photos\" '/s/my photos'/show.scr -root\n",
                                 "programs: -  default: /s/my\\ photos/show.scr\n"}) {
    SCOPED_TRACE(list);
    EXPECT_FALSE(AddXScreenSaverProgram(list, "/s/my photos/show.scr", "--root").changed);
  }
}

// The environment variable name holds value while it lives, as before afterwards.
class TScopedVariable {
 public:
  TScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) saved_ = before;
    ::setenv(name, value.c_str(), 1);
  }
  ~TScopedVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The command in a home folder of its own: a backup of what it changed, no
// second entry, and the shows it refuses.
TEST(InstallSaver, CommandRegistersABoundShowOnce) {
  const ScratchFolder scratch, io;
  const fs::path home = scratch.Path();
  const TScopedVariable homeFolder("HOME", home.string());
  // A display no server holds: a daemon that another test runs on the first
  // free display (the default without DISPLAY) must not answer here.
  const TScopedVariable noDaemon("DISPLAY", ":65535");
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

  EXPECT_EQ(run("install-saver --add-only show.scr"), 0) << last.err;
  const std::string once = ReadWholeFile(home / ".xscreensaver");
  EXPECT_EQ(last.out, "Added " + (home / "show.scr").string() + " to the programs of " +
                          (home / ".xscreensaver").string() + " (previous file kept as " +
                          (home / ".xscreensaver.bak").string() + ")\n");
  EXPECT_NE(once.find("mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nprograms:"), std::string::npos);
  EXPECT_NE(once.find("\t" + (home / "show.scr").string() + " --root\t"), std::string::npos)
      << once;
  EXPECT_EQ(ReadWholeFile(home / ".xscreensaver.bak"),
            "mode:\t\tone\nselected:\t0\nlock:\t\tFalse\n");

  EXPECT_EQ(run("install-saver ./show.scr"), 0);
  EXPECT_EQ(ReadWholeFile(home / ".xscreensaver"), once);
  EXPECT_NE(last.out.find("already"), std::string::npos);

  // Selecting: a show listed after another gets its number; the file it
  // changed is kept, and a second run changes nothing.
  fs::copy_file(home / "show.scr", home / "second.scr");
  ASSERT_EQ(run("install-saver --add-only second.scr"), 0) << last.err;
  const std::string listed = ReadWholeFile(home / ".xscreensaver");
  const std::string resources = (home / ".xscreensaver").string();
  const std::string second = (home / "second.scr").string();
  ASSERT_EQ(run("install-saver second.scr"), 0) << last.err;
  EXPECT_EQ(last.out, second + " is already in the programs of " + resources +
                          "; selected it (mode: one, selected: 1); the previous file is " +
                          resources + ".bak\n");
  EXPECT_EQ(ReadWholeFile(home / ".xscreensaver.bak"), listed);
  const std::string selected = ReadWholeFile(home / ".xscreensaver");
  EXPECT_NE(selected.find("mode:\t\tone\nselected:\t1\n"), std::string::npos) << selected;
  ASSERT_EQ(run("install-saver second.scr"), 0) << last.err;
  EXPECT_EQ(last.out, second + " is already in the programs of " + resources +
                          " and selected (mode: one, selected: 1)\n");
  EXPECT_EQ(ReadWholeFile(home / ".xscreensaver"), selected);
  fs::remove(home / ".xscreensaver");
  fs::remove(home / ".xscreensaver.bak");
  ASSERT_EQ(run("install-saver second.scr"), 0) << last.err;
  EXPECT_EQ(last.out, "Added " + second + " to the programs of " + resources +
                          " and selected it (mode: one, selected: 0)\n");
  EXPECT_FALSE(fs::exists(home / ".xscreensaver.bak"));
  WriteWholeFile(home / ".xscreensaver", once);

  const struct {
    const char* args;
    int status;
    const char* message;
  } refusals[] = {
      {"install-saver", 2, "install-saver needs exactly one SHOW"},
      {"install-saver --select show.scr", 2, "install-saver takes --select with --host mate only"},
      {"install-saver --prefix /tmp show.scr", 2,
       "install-saver takes --prefix with --host mate only"},
      {"install-saver --host mate --add-only show.scr", 2,
       "install-saver takes --add-only for XScreenSaver only"},
      {"install-saver --host gnome show.scr", 2, "--host takes xscreensaver or mate"},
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

  // What it says must reach standard output.
  last = RunProgram("sh", {"-c", "exec \"$0\" install-saver show.scr >/dev/full", SSAVER_PACK_PATH},
                    io.Path(), {}, home);
  EXPECT_EQ(last.status, 1);
  EXPECT_NE(last.err.find("Stream write error"), std::string::npos) << last.err;
}

// A ~/.xscreensaver that is not a regular file is left alone, with the reason:
// a FIFO would keep the command waiting, /dev/null would swallow the list, and
// a dangling link would be replaced by a file.
TEST(InstallSaver, ResourceFilesThatAreNotRegularFilesAreRefused) {
  const ScratchFolder scratch, io;
  const fs::path home = scratch.Path();
  const TScopedVariable homeFolder("HOME", home.string());
  // A display no server holds: a daemon that another test runs on the first
  // free display (the default without DISPLAY) must not answer here.
  const TScopedVariable noDaemon("DISPLAY", ":65535");
  const char* sources = std::getenv("SSAVER_SOURCE_DIR");
  ASSERT_NE(sources, nullptr) << "SSAVER_SOURCE_DIR must name the source tree";
  fs::copy_file(fs::path(sources) / "samples/moon.jpg", home / "one.jpg");
  ASSERT_EQ(
      RunProgram(SSAVER_PACK_PATH, {"bind", "--output", "show.scr", "one.jpg"}, io.Path(), {}, home)
          .status,
      0);
  const std::string resources = (home / ".xscreensaver").string();
  const struct {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(resources.c_str(), 0600), 0); }, "is not a regular file"},
      {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", resources); },
       "is not a regular file"},
      {"a folder", [&] { fs::create_directory(resources); }, "is not a regular file"},
      {"a dangling link", [&] { fs::create_symlink(home / "dotfiles/xscreensaver", resources); },
       "is a link to a file that does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(resources);
    c.make();
    const RunResult run =
        RunProgram(SSAVER_PACK_PATH, {"install-saver", "show.scr"}, io.Path(), {}, home);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ssaver-pack: Cannot register " + (home / "show.scr").string() + ": " +
                           resources + " " + c.reason + "\n");
    EXPECT_FALSE(fs::exists(resources + ".bak"));
  }
  EXPECT_TRUE(fs::is_symlink(resources));
  EXPECT_FALSE(fs::exists(home / "dotfiles"));
}

}  // namespace
}  // namespace ssaver::tools
