// The archive password setting: environment, then the private password file,
// then the built-in default; and the checks that keep a file others could
// read or plant from being used.
#include "archive/ArchivePassword.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "archive/ArchivePasswordDefault.h"
#include "platform/PrivateFile.h"

namespace ssaver {
namespace {

// Built from a pointer and an explicit length, so a zero byte inside the default would not cut it
// short.
const std::string kBuiltIn(kDefaultArchivePasswordBytes, kDefaultArchivePasswordLength);

// Gives each test a folder of its own and a path_ in it that names nothing until the test creates
// it. The members are public because the lambdas in RefusedFilesSayWhy reach them through a
// PasswordFileTest reference, which protected access would not allow from a derived test class.
class PasswordFileTest : public ::testing::Test {
 public:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/ssaver-password-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/password";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  void Write(const std::string& bytes, mode_t mode) {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before its mode changes. Opening it truncates, which lets a test call Write again with
    // shorter content.
    std::ofstream(path_, std::ios::binary) << bytes;
    // The mode is set afterwards because the umask could clear bits asked for at creation: under
    // umask 022, a file meant to be 0620 would lose its group write bit and the test its point.
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
  }

  std::string dir_;
  std::string path_;
};

TEST(ArchivePassword, FilePathFollowsTheConfigFolderRule) {
  EXPECT_EQ(ArchivePasswordFilePath("/cfg", "/home/u"), "/cfg/ssaver/password");
  // Unset, empty or relative XDG_CONFIG_HOME all mean ~/.config.
  EXPECT_EQ(ArchivePasswordFilePath(nullptr, "/home/u"), "/home/u/.config/ssaver/password");
  EXPECT_EQ(ArchivePasswordFilePath("", "/home/u"), "/home/u/.config/ssaver/password");
  EXPECT_EQ(ArchivePasswordFilePath("cfg", "/home/u"), "/home/u/.config/ssaver/password");
  // With neither folder known the path is empty, and the next test shows that an empty path leads
  // to the built-in password.
  EXPECT_EQ(ArchivePasswordFilePath(nullptr, ""), "");
}

TEST_F(PasswordFileTest, EnvironmentThenFileThenBuiltIn) {
  // The folder "none" is absent too, so the lookup fails on the way to the file and not only at
  // its last name.
  const std::string missing = dir_ + "/none/password";
  EXPECT_EQ(ChooseArchivePassword(nullptr, missing).str(), kBuiltIn);
  EXPECT_EQ(ChooseArchivePassword("", missing).str(), kBuiltIn);
  EXPECT_EQ(ChooseArchivePassword(nullptr, "").str(), kBuiltIn);
  EXPECT_EQ(ChooseArchivePassword("other", missing).str(), "other");

  Write("from file\n", 0600);
  EXPECT_EQ(ChooseArchivePassword(nullptr, path_).str(), "from file");
  // An empty variable counts as unset, so the file still gets its turn.
  EXPECT_EQ(ChooseArchivePassword("", path_).str(), "from file");
  EXPECT_EQ(ChooseArchivePassword("env", path_).str(), "env");
  // The environment wins without the file being judged at all.
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  EXPECT_EQ(ChooseArchivePassword("env", path_).str(), "env");
}

TEST_F(PasswordFileTest, ContentLosesOneTrailingLineBreakOnly) {
  // A "\r\n" pair counts as one line break, and of two "\n" only the last goes. Spaces and tabs
  // belong to the password. The last row gives its length, 4, so that the zero byte in the middle
  // stays in both strings.
  const struct {
    std::string bytes;
    std::string password;
  } cases[] = {
      {"pw", "pw"},         {"pw\n", "pw"},
      {"pw\r\n", "pw"},     {"pw\n\n", "pw\n"},
      {" pw \t", " pw \t"}, {std::string("p\0w\xff", 4), std::string("p\0w\xff", 4)},
  };
  for (const auto& c : cases) {
    Write(c.bytes, 0600);
    EXPECT_EQ(ChooseArchivePassword(nullptr, path_).str(), c.password);
  }
}

TEST_F(PasswordFileTest, RefusedFilesSayWhy) {
  // A file of the user's own, of another user (nobody's) and a link to it.
  const auto linkTo = [](PasswordFileTest& t, mode_t mode, uid_t owner) {
    std::ofstream(t.dir_ + "/shared") << "pw";
    ASSERT_EQ(::chmod((t.dir_ + "/shared").c_str(), mode), 0);
    // Giving a file away needs root, so the call is left out when the wanted owner is the user
    // running the test.
    if (owner != ::geteuid()) {
      ASSERT_EQ(::chown((t.dir_ + "/shared").c_str(), owner, owner), 0);
    }
    // A relative link target is resolved from the folder holding the link, so "shared" means the
    // file just written in dir_.
    ASSERT_EQ(::symlink("shared", t.path_.c_str()), 0);
  };
  constexpr uid_t kNobody = 65534;
  const struct {
    const char* what;
    std::function<void(PasswordFileTest&)> make;
    const char* reason;
    // Rows that leave this out get false; only the row that hands its file to another user sets
    // it.
    bool needsRoot = false;
  } cases[] = {
      {"group-readable", [](PasswordFileTest& t) { t.Write("pw", 0640); },
       "it is readable by group or others (make it private: chmod 600)"},
      {"other-readable", [](PasswordFileTest& t) { t.Write("pw", 0604); },
       "it is readable by group or others (make it private: chmod 600)"},
      // Whoever may write it chooses the password.
      {"group-writable", [](PasswordFileTest& t) { t.Write("pw", 0620); },
       "it is writable by group or others (make it private: chmod 600)"},
      {"other-writable", [](PasswordFileTest& t) { t.Write("pw", 0602); },
       "it is writable by group or others (make it private: chmod 600)"},
      {"empty", [](PasswordFileTest& t) { t.Write("", 0600); }, "it holds no password"},
      {"only a line break", [](PasswordFileTest& t) { t.Write("\r\n", 0600); },
       "it holds no password"},
      {"too large", [](PasswordFileTest& t) { t.Write(std::string((1 << 20) + 1, 'x'), 0600); },
       "it is larger than 1048576 bytes"},
      {"a folder", [](PasswordFileTest& t) { ASSERT_EQ(::mkdir(t.path_.c_str(), 0700), 0); },
       "it is not a regular file"},
      // Opened without waiting for a writer.
      {"a FIFO", [](PasswordFileTest& t) { ASSERT_EQ(::mkfifo(t.path_.c_str(), 0600), 0); },
       "it is not a regular file"},
      // Not the built-in password: only a name that is not there falls through.
      {"a dangling link",
       [](PasswordFileTest& t) { ASSERT_EQ(::symlink("gone", t.path_.c_str()), 0); },
       "it is a link to a missing file"},
      // Changing the mode through the link would change the file it leads to.
      {"a link to a readable file", [&](PasswordFileTest& t) { linkTo(t, 0644, ::geteuid()); },
       "it is a link to a file readable by group or others"},
      {"a link to a writable file", [&](PasswordFileTest& t) { linkTo(t, 0602, ::geteuid()); },
       "it is a link to a file writable by group or others"},
      {"a link to a file of another user", [&](PasswordFileTest& t) { linkTo(t, 0644, kNobody); },
       "it is a link to a file the user does not own", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;  // handing a file over needs root
    // mkdir, mkfifo and symlink all fail on a name that exists, so whatever the row before left
    // must go first, be it file, folder, FIFO or link. Removing a link leaves its target, which is
    // why "shared" is named as well.
    std::system(("rm -rf '" + path_ + "' '" + dir_ + "/shared'").c_str());
    // A failed ASSERT inside make returns from that lambda only; the check below still runs for
    // the row.
    c.make(*this);
    try {
      ChooseArchivePassword(nullptr, path_);
      // Records the failure without leaving the test, so the remaining rows are still tried.
      ADD_FAILURE() << "not refused";
    } catch (const EArchivePasswordFile& error) {
      EXPECT_EQ(error.Message(), "Cannot use the password file " + path_ + ": " + c.reason);
    }
  }
}

TEST_F(PasswordFileTest, AFileOfAnotherUserIsRefused) {
  // Root can open the file whatever its owner and mode, so the refusal below comes from the
  // ownership check and not from a failed open.
  if (::geteuid() != 0) GTEST_SKIP() << "handing a file to another user needs root";
  Write("pw", 0600);
  ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(ReadPrivateFile(path_, 100).reason, "it belongs to another user");
  // The refusal reaches the caller as an exception; the built-in password does not quietly take
  // the file's place.
  EXPECT_THROW(ChooseArchivePassword(nullptr, path_), EArchivePasswordFile);
}

// A link alone is no ground for refusal: the mode and owner of the file it leads to decide.
TEST_F(PasswordFileTest, APrivateLinkedFileIsRead) {
  std::ofstream(dir_ + "/real") << "linked";
  ASSERT_EQ(::chmod((dir_ + "/real").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("real", path_.c_str()), 0);
  EXPECT_EQ(ChooseArchivePassword(nullptr, path_).str(), "linked");
}

}  // namespace
}  // namespace ssaver
