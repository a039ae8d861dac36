// The output file and the file facts the tools decide by, through the
// platform's own calls on either system: what lands where, what is left
// behind, and which files are told apart.
#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cstdlib>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::size_t EntriesIn(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(OutputFile, CommitPutsTheContentInPlaceAndDroppingLeavesTheOldFile) {
  const struct {
    const char* what;
    std::optional<std::string> before;  // nothing: no file there
    bool commit;
    std::optional<std::string> after;
  } cases[] = {
      {"a new file, committed", std::nullopt, true, "new"},
      {"a new file, dropped", std::nullopt, false, std::nullopt},
      {"a file replaced", "old content", true, "new"},
      {"a replacement dropped", "old content", false, "old content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    const std::string path = folder.File("out.scr");
    if (c.before) folder.Write("out.scr", *c.before);
    {
      TOutputFile output(path);
      output.Stream().WriteBuffer("new", 3);
      // The old file stays whole until the commit.
      if (c.before) {
        EXPECT_EQ(folder.Read("out.scr"), *c.before);
      }
      if (c.commit) output.Commit(true);
    }
    EXPECT_EQ(fs::exists(path), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(folder.Read("out.scr"), *c.after);
    }
    // No temporary file is left beside it.
    EXPECT_EQ(EntriesIn(folder.Path()), c.after ? 1u : 0u);
  }
}

TEST(OutputFile, AFolderIsRefusedWithItsReason) {
  ScratchFolder folder;
  fs::create_directory(folder.Path() / "sub");
  try {
    TOutputFile output(folder.File("sub"));
    ADD_FAILURE() << "not refused";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file " + folder.File("sub"));
    EXPECT_EQ(error.Reason(), "is a directory");
  }
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

#ifndef _WIN32
// A file-size limit (ulimit -f) makes a write fail as a full disk does: the
// writer learns why, no temporary file stays, the old file is untouched. Run
// in a child of its own, since the limit and SIGXFSZ's default end a process.
TEST(OutputFile, AFileSizeLimitFailsTheWriteAndLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string path = folder.Write("out.scr", "old content");
  const auto limited = [&] {
    const rlimit limit{16384, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
    try {
      TOutputFile output(path);
      const std::string block(4096, 'x');
      for (int i = 0; i < 8; ++i) output.Stream().WriteBuffer(block.data(), block.size());
      std::_Exit(4);
    } catch (const EWriteError& error) {
      if (error.Reason() != "File too large") std::_Exit(5);
    }
    std::_Exit(folder.Read("out.scr") == "old content" && EntriesIn(folder.Path()) == 1 ? 0 : 6);
  };
  EXPECT_EXIT(limited(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(FileInfo, KindsAndIdentities) {
  ScratchFolder folder;
  const std::string a = folder.Write("a", "same bytes");
  const std::string b = folder.Write("b", "same bytes");
  fs::create_directory(folder.Path() / "sub");
  const struct {
    std::string path;
    FileKind kind;
  } cases[] = {
      {a, FileKind::Regular},
      {folder.File("sub"), FileKind::Directory},
      {folder.File("missing"), FileKind::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFileInfo(c.path).kind, c.kind);
  }
  // The same file however it is named; two files with equal bytes are two.
  EXPECT_EQ(GetFileInfo(a).identity, GetFileInfo(folder.File("sub/../a")).identity);
  EXPECT_NE(GetFileInfo(a).identity, GetFileInfo(b).identity);
  EXPECT_TRUE(SameFile(a, folder.File("sub/../a")));
  EXPECT_FALSE(SameFile(a, b));
  // Nothing is the same as nothing.
  EXPECT_FALSE(SameFile(folder.File("missing"), folder.File("missing")));
}

}  // namespace
}  // namespace ssaver
