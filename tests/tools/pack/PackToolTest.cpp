// ssaver-pack as a user meets it: a separate process, its exit status, its
// standard output and standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ArchiveLayout.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;
namespace fs = std::filesystem;
using Outcome = RunResult;

class PackToolTest : public ::testing::Test {
 protected:
  // Runs ssaver-pack with args in the scratch folder.
  RunResult Pack(const std::vector<std::string>& args) {
    return RunProgram(SSAVER_PACK_PATH, args, io_.Path(), {}, folder_.Path());
  }

  std::string Write(const std::string& name, std::string_view bytes) {
    return folder_.Write(name, bytes);
  }
  fs::path PathOf(const std::string& name) const { return folder_.Path() / name; }
  // Everything in the scratch folder, to show that nothing was left behind.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_.Path()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder folder_;
  ScratchFolder io_;
};

TEST_F(PackToolTest, BindListExtractRoundTripsEveryKindOfEntry) {
  const std::string base = Pattern(3000, 1);
  Write("base", base);
  Write("password", "pass word\r\n");
  Write("other-password", "pass word");
  fs::create_directory(PathOf("pics"));
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"pics/b.jpg", Pattern(70000, 2)}, {"a.jpg", Pattern(5000, 3)}, {"empty.jpg", ""}};
  for (const auto& [path, bytes] : pictures) Write(path, bytes);

  struct Kind {
    const char* what;
    std::vector<std::string> options;
  };
  // Without --password-file the password is the archive password setting.
  for (const Kind& kind : {Kind{"plain", {}}, Kind{"compressed", {"--compress"}},
                           Kind{"encrypted", {"--encrypt", "--password-file", "password"}},
                           Kind{"encrypted by the setting", {"--encrypt"}},
                           Kind{"encrypted and compressed",
                                {"--password-file", "password", "--encrypt", "--compress"}}}) {
    SCOPED_TRACE(kind.what);
    std::vector<std::string> args = {"bind", "--output", "saver", "--base", "base"};
    args.insert(args.end(), kind.options.begin(), kind.options.end());
    for (const auto& p : pictures) args.push_back(p.first);
    const Outcome bound = Pack(args);
    ASSERT_EQ(bound.status, 0) << bound.err;
    EXPECT_EQ(bound.err, "");
    const std::string saver = ReadWholeFile(PathOf("saver"));
    EXPECT_TRUE(saver.compare(0, base.size(), base) == 0);
    EXPECT_NE(fs::status(PathOf("saver")).permissions() & fs::perms::owner_exec, fs::perms::none);
    // No picture may be found in the clear in an encrypted archive.
    const auto has = [&](const char* option) {
      return std::find(kind.options.begin(), kind.options.end(), option) != kind.options.end();
    };
    if (has("--encrypt")) {
      EXPECT_EQ(saver.find(pictures[1].second.substr(0, 64)), std::string::npos);
    }

    const Outcome listed = Pack({"list", "saver"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "b.jpg\na.jpg\nempty.jpg\n");

    // Either password file gives the same password: one trailing line break is dropped.
    std::vector<std::string> password;
    if (has("--password-file")) password = {"--password-file", "other-password"};
    for (const auto& [path, bytes] : pictures) {
      const std::string name = fs::path(path).filename();
      std::vector<std::string> extract = {"extract", "saver", name};
      extract.insert(extract.end(), password.begin(), password.end());
      const Outcome extracted = Pack(extract);
      EXPECT_EQ(extracted.status, 0) << extracted.err;
      EXPECT_TRUE(extracted.out == bytes) << name;
    }
    std::vector<std::string> extract = {"extract", "saver", "b.jpg", "--output", "copy"};
    extract.insert(extract.end(), password.begin(), password.end());
    EXPECT_EQ(Pack(extract).status, 0);
    EXPECT_TRUE(ReadWholeFile(PathOf("copy")) == pictures.front().second);
  }
}

TEST_F(PackToolTest, EncryptedEntriesNeedTheRightPassword) {
  Write("base", "image");
  Write("a.jpg", "abc");
  Write("password", "secret\n");
  Write("wrong", "Secret\n");
  Write("empty", "\n");
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "--encrypt", "--compress",
                  "--password-file", "password", "a.jpg"})
                .status,
            0);
  Write("plain.jpg", "plain");
  ASSERT_EQ(Pack({"bind", "--output", "plain", "--base", "base", "plain.jpg"}).status, 0);
  const std::vector<std::string> before = Files();

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  for (const Case& c : {
           Case{{"extract", "saver", "a.jpg", "--password-file", "wrong"},
                "ssaver-pack: Incorrect password for the file entry.\n"},
           // The setting is not this archive's password.
           Case{{"extract", "saver", "a.jpg"},
                "ssaver-pack: Incorrect password for the file entry.\n"},
           // The reader would hand out the stored bytes as if they were the picture.
           Case{{"extract", "saver", "a.jpg", "--password-file", "empty", "--output", "out"},
                "ssaver-pack: a.jpg is encrypted and cannot be extracted with an empty "
                "password\n"},
           // Still the reader's own message for a missing entry.
           Case{{"extract", "saver", "b.jpg", "--password-file", "empty"},
                "ssaver-pack: Cannot find the file entry with the specified name.\n"},
       }) {
    const Outcome outcome = Pack(c.args);
    EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(Files(), before);
  // An entry that is not encrypted needs no password.
  const Outcome plain = Pack({"extract", "plain", "plain.jpg", "--password-file", "empty"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "plain");
}

TEST_F(PackToolTest, LongListingShowsFlagsAndSizes) {
  Write("base", "image");
  Write("a.jpg", "abc");
  Write("z.jpg", std::string(1000, 'z'));
  ASSERT_EQ(Pack({"bind", "--output", "plain", "--base", "base", "a.jpg"}).status, 0);
  ASSERT_EQ(Pack({"bind", "--output", "zip", "--base", "base", "--compress", "z.jpg"}).status, 0);
  EXPECT_EQ(Pack({"list", "--long", "plain"}).out,
            "FLAGS     STORED       SIZE  NAME\n"
            "--             3          3  a.jpg\n");
  const std::string zip = Pack({"list", "zip", "--long"}).out;
  EXPECT_NE(zip.find("\n-z    "), std::string::npos) << zip;
  EXPECT_NE(zip.find("       1000  z.jpg\n"), std::string::npos) << zip;
  // The encrypted password marker is stored but not extracted.
  ASSERT_EQ(Pack({"bind", "--output", "enc", "--base", "base", "--encrypt", "a.jpg"}).status, 0);
  EXPECT_EQ(Pack({"list", "--long", "enc"}).out,
            "FLAGS     STORED       SIZE  NAME\n"
            "e-             7          3  a.jpg\n");
  ASSERT_EQ(Pack({"bind", "--output", "both", "--base", "base", "--encrypt", "--compress", "z.jpg"})
                .status,
            0);
  const std::string both = Pack({"list", "--long", "both"}).out;
  EXPECT_NE(both.find("\nez    "), std::string::npos) << both;
  EXPECT_NE(both.find("       1000  z.jpg\n"), std::string::npos) << both;
}

TEST_F(PackToolTest, ListEscapesNamesThatWouldDriveTheTerminal) {
  Write("base", "image");
  Write("two\nlines\x1B[2J.jpg", "x");
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "two\nlines\x1B[2J.jpg"}).status,
            0);
  EXPECT_EQ(Pack({"list", "saver"}).out, "two\\x0Alines\\x1B[2J.jpg\n");
  EXPECT_EQ(Pack({"extract", "saver", "two\nlines\x1B[2J.jpg"}).out, "x");
}

struct Refusal {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string message;  // the first line of standard error
};

class BindRefusalTest : public PackToolTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BindRefusalTest, WritesNothing) {
  Write("base", "image");
  Write("a.jpg", "abc");
  fs::create_directory(PathOf("sub"));
  Write("sub/a.jpg", "other");
  Write("out", "previous content");
  Write("empty-password", "\r\n");
  const std::vector<std::string> before = Files();
  const Outcome outcome = Pack(GetParam().args);
  EXPECT_EQ(outcome.status, GetParam().status);
  EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "ssaver-pack: " + GetParam().message);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(ReadWholeFile(PathOf("out")), "previous content");
  EXPECT_EQ(Files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BindRefusalTest,
    ::testing::Values(
        Refusal{"no_picture",
                {"bind", "--output", "out", "--base", "base"},
                2,
                "bind needs at least one picture"},
        Refusal{"no_output", {"bind", "--base", "base", "a.jpg"}, 2, "bind needs --output OUT"},
        Refusal{"unknown_option",
                {"bind", "--output", "out", "--fast", "a.jpg"},
                2,
                "unknown option --fast"},
        Refusal{"option_without_value",
                {"bind", "a.jpg", "--output"},
                2,
                "option --output needs a value"},
        Refusal{"missing_picture",
                {"bind", "--output", "out", "--base", "base", "a.jpg", "b.jpg"},
                1,
                "Cannot open file b.jpg"},
        Refusal{"picture_is_a_folder",
                {"bind", "--output", "out", "--base", "base", "sub"},
                1,
                "Cannot open file sub"},
        Refusal{"same_entry_name",
                {"bind", "--output", "out", "--base", "base", "a.jpg", "sub/a.jpg"},
                1,
                "a.jpg and sub/a.jpg would both be named a.jpg; only the first could be shown"},
        Refusal{"missing_base",
                {"bind", "--output", "out", "--base", "nothing", "a.jpg"},
                1,
                "Cannot open file nothing"},
        Refusal{"encrypt_with_empty_password",
                {"bind", "--output", "out", "--base", "base", "--encrypt", "--password-file",
                 "empty-password", "a.jpg"},
                1,
                "Cannot encrypt with an empty password"},
        Refusal{"encrypt_without_password_file",
                {"bind", "--output", "out", "--base", "base", "--encrypt", "--password-file",
                 "nothing", "a.jpg"},
                1,
                "Cannot open file nothing"},
        Refusal{"output_folder_missing",
                {"bind", "--output", "no/out", "--base", "base", "a.jpg"},
                1,
                "Cannot create file no/out"}),
    [](const auto& info) { return std::string(info.param.what); });

struct BrokenArchive {
  const char* what;
  std::string bytes;
  std::string message;
  bool onlyTheEntry;  // the catalogue is sound: list succeeds, extract fails
};

class BrokenArchiveTest : public PackToolTest,
                          public ::testing::WithParamInterface<BrokenArchive> {};

TEST_P(BrokenArchiveTest, FailsWithTheReadersMessage) {
  Write("saver", GetParam().bytes);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "saver"},
                                               {"list", "--long", "saver"},
                                               {"extract", "saver", "a"}}) {
    const Outcome outcome = Pack(args);
    if (GetParam().onlyTheEntry && args[0] == "list") {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      continue;
    }
    EXPECT_EQ(outcome.status, 1) << args[0];
    EXPECT_EQ(outcome.err, "ssaver-pack: " + GetParam().message + "\n") << args[0];
    EXPECT_EQ(outcome.out, "") << args[0];
  }
}

const std::string kEntryA = DataBlock("A") + Record(0, 0, "a") + EndRecord(1, 10);
const std::string kNotZlib = "not a zlib stream";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenArchiveTest,
    ::testing::Values(
        BrokenArchive{"no_archive", "just an executable",
                      "Invalid signature in EXE file, cannot extract files from it!", false},
        BrokenArchive{"cut_short", Bound(kEntryA).substr(12), "Stream read error", false},
        BrokenArchive{"body_without_end_record", Bound("not a catalogue at all"),
                      "Invalid signature in central header information.", false},
        BrokenArchive{"catalogue_past_the_body", Bound(DataBlock("A") + EndRecord(1000, 10)),
                      "Invalid signature in central header information.", false},
        BrokenArchive{"stored_bytes_past_the_body",
                      Bound(DataBlock(5000, 5000, "A") + Record(0, 0, "a") + EndRecord(1, 10)),
                      "Stream read error", true},
        BrokenArchive{"not_zlib", Bound(DataBlock(kNotZlib) + Record(0, 1, "a") + EndRecord(1, 26)),
                      "error", true},
        BrokenArchive{"encrypted_too_short",
                      Bound(DataBlock("A") + Record(0, 0x80, "a") + EndRecord(1, 10)),
                      "Incorrect password for the file entry.", true},
        BrokenArchive{"no_such_entry", Bound(DataBlock("A") + Record(0, 0, "b") + EndRecord(1, 10)),
                      "Cannot find the file entry with the specified name.", true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PackToolTest, ListLongMarksBlocksOutsideTheArchive) {
  Write("saver", Bound(DataBlock(5000, 5000, "A") + Record(0, 0, "a") + EndRecord(1, 10)));
  const Outcome outcome = Pack({"list", "--long", "saver"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("--             ?          ?  a\n"), std::string::npos) << outcome.out;
}

TEST_F(PackToolTest, CommandLineMistakesAreUsageErrors) {
  Write("saver", Bound(kEntryA));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{},
        {"pack"},
        {"list"},
        {"list", "saver", "saver"},
        {"extract", "saver"},
        {"extract", "saver", "a", "b"},
        {"list", "--output", "x", "saver"},
        {"extract", "saver", "a", "--output", "x", "--output", "y"}}) {
    const Outcome outcome = Pack(args);
    EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(outcome.err.find("Try 'ssaver-pack --help'"), std::string::npos);
  }
}

TEST_F(PackToolTest, HelpDescribesEveryCommand) {
  const Outcome outcome = Pack({"--help"});
  EXPECT_EQ(outcome.status, 0);
  for (const char* text :
       {"ssaver-pack bind --output OUT", "ssaver-pack list [--long] FILE",
        "ssaver-pack extract FILE NAME", "--password-file", "SSAVER_ARCHIVE_PASSWORD"}) {
    EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
  }
}

TEST_F(PackToolTest, ExtractFailuresOfItsOwnFiles) {
  Write("saver", Bound(kEntryA));
  Outcome outcome = Pack({"extract", "saver", "a", "--password-file", "nothing"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ssaver-pack: Cannot open file nothing\n");
  outcome = Pack({"extract", "saver", "a", "--output", "no/out"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ssaver-pack: Cannot create file no/out\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"saver"});
}

}  // namespace
}  // namespace ssaver
