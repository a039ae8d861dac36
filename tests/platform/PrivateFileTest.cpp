// The private-file rule's parts every platform shares: what is missing, what
// is read, and what is refused with which reason. The POSIX mode and owner
// checks are tried with the archive password setting.
#include "platform/PrivateFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/Files.h"

namespace ssaver {
namespace {

namespace fs = std::filesystem;

std::string WritePrivate(const testing::ScratchFolder& folder, const char* name,
                         const std::string& bytes) {
  const std::string path = folder.Write(name, bytes);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  return path;
}

TEST(PrivateFile, MissingReadAndRefused) {
  const testing::ScratchFolder folder;
  fs::create_directory(folder.Path() / "folder");
  const std::string exact = WritePrivate(folder, "ten", "0123456789");
  const std::string empty = WritePrivate(folder, "empty", "");
  const std::string larger = WritePrivate(folder, "eleven", "0123456789A");
  // A name that leads nowhere is no missing file: taking it for one would
  // quietly fall back to whatever a missing file means to the caller.
  // Where links cannot be made (some Windows set-ups), that row checks a
  // missing name again.
  std::string dangling = folder.File("dangling");
  std::error_code noLinks;
  fs::create_symlink(folder.File("gone"), dangling, noLinks);
  const bool linked = !noLinks;
  if (!linked) dangling = folder.File("none");
  const struct {
    std::string path;
    TPrivateFile::Status status;
    const char* content;
    const char* reason;
  } cases[] = {
      {folder.File("none"), TPrivateFile::Status::Missing, "", ""},
      {folder.File("none/password"), TPrivateFile::Status::Missing, "", ""},
      {exact, TPrivateFile::Status::Read, "0123456789", ""},
      {empty, TPrivateFile::Status::Read, "", ""},
      {larger, TPrivateFile::Status::Refused, "", "it is larger than 10 bytes"},
      {folder.File("folder"), TPrivateFile::Status::Refused, "", "it is not a regular file"},
      {dangling, linked ? TPrivateFile::Status::Refused : TPrivateFile::Status::Missing, "",
       linked ? "it is a link to a missing file" : ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TPrivateFile file = ReadPrivateFile(c.path, 10);
    EXPECT_EQ(file.status, c.status);
    EXPECT_EQ(file.content.str(), c.content);
    EXPECT_EQ(file.reason, c.reason);
  }
}

}  // namespace
}  // namespace ssaver
