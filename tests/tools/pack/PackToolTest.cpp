// ssaver-pack as a user meets it: a separate process, its exit status, its
// standard output and standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/EditLock.h"
#include "platform/Version.h"
#include "tests/support/ArchiveLayout.h"
#include "tests/support/BrokenArchives.h"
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
  // Starts ssaver-pack with args in the scratch folder.
  ChildProcess Start(const std::vector<std::string>& args, ChildInput input) {
    return ChildProcess(SSAVER_PACK_PATH, args, io_.Path(), Options(std::move(input)));
  }

  // Runs the edit args on "show" (bound from first.jpg) while an earlier
  // edit holds it; once the later edit says it waits, the earlier one puts
  // its show in place (first.jpg and slow.jpg) and lets go.
  Outcome EditWhileAnotherEdits(const std::vector<std::string>& args);

  // Runs ssaver-pack with args in the scratch folder; standard input is a
  // pipe that holds input, then ends; standard output goes to outPath when
  // one is given.
  Outcome Pack(const std::vector<std::string>& args, const std::string& input = {},
               const std::string& outPath = {}) {
    return RunProgram(SSAVER_PACK_PATH, args, io_.Path(),
                      Options(ChildInput::Pipe(input), outPath));
  }

  RunOptions Options(ChildInput input, const std::string& outPath = {}) const {
    RunOptions options;
    options.input = std::move(input);
    options.folder = folder_.Path();
    options.output = outPath;
    return options;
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

// A 1x1 grey JPEG; bytes after its end marker make pictures tell apart.
const std::string kJpeg(
    "\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43\x00"
    "\x10\x0b\x0c\x0e\x0c\x0a\x10\x0e\x0d\x0e\x12\x11\x10\x13\x18\x28\x1a\x18\x16\x16\x18"
    "\x31\x23\x25\x1d\x28\x3a\x33\x3d\x3c\x39\x33\x38\x37\x40\x48\x5c\x4e\x40\x44\x57"
    "\x45\x37\x38\x50\x6d\x51\x57\x5f\x62\x67\x68\x67\x3e\x4d\x71\x79\x70\x64\x78\x5c"
    "\x65\x67\x63\xff\xc0\x00\x0b\x08\x00\x01\x00\x01\x01\x01\x11\x00\xff\xc4\x00\x14"
    "\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\xff\xc4"
    "\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x1f\xff\xd9",
    159);

std::string Jpeg(std::string_view tail = {}) {
  return kJpeg + std::string(tail);
}

Outcome PackToolTest::EditWhileAnotherEdits(const std::vector<std::string>& args) {
  Write("base", "image");
  Write("first.jpg", Jpeg("first"));
  Write("slow.jpg", Jpeg("slow"));
  EXPECT_EQ(Pack({"bind", "--output", "show", "--base", "base", "first.jpg"}).status, 0);
  EXPECT_EQ(Pack({"bind", "--output", "longer", "--base", "base", "first.jpg", "slow.jpg"}).status,
            0);
  auto earlier = std::make_unique<TEditLock>(PathOf("show").string(), nullptr);
  const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ChildProcess later = Start(args, ChildInput::Descriptor(none));
  ::close(none);
  EXPECT_TRUE(later.Started());
  // Until it says it waits, or ends without waiting.
  EXPECT_TRUE(later.WaitForErrors("waiting")) << "the second edit did not wait";
  fs::rename(PathOf("longer"), PathOf("show"));
  earlier.reset();
  return later.Finish();
}

TEST_F(PackToolTest, BindListExtractRoundTripsEveryKindOfEntry) {
  const std::string base = Pattern(3000, 1);
  Write("base", base);
  Write("password", "pass word\r\n");
  Write("other-password", "pass word");
  fs::create_directory(PathOf("pics"));
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"pics/b.jpg", Jpeg(Pattern(70000, 2))},
      {"a.jpg", Jpeg(Pattern(5000, 3))},
      {"tiny.jpg", kJpeg}};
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
      EXPECT_EQ(saver.find(pictures[1].second.substr(kJpeg.size(), 64)), std::string::npos);
    }

    const Outcome listed = Pack({"list", "saver"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "b.jpg\na.jpg\ntiny.jpg\n");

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

// An edit waits while another holds the show, then starts from the show the
// other one left: no picture of either is lost.
TEST_F(PackToolTest, EditsOfOneShowTakeTurns) {
  Write("quick.jpg", Jpeg("quick"));
  const Outcome outcome = EditWhileAnotherEdits({"add", "show", "quick.jpg"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "ssaver-pack: waiting for another edit of show to end\n");
  EXPECT_EQ(Pack({"list", "show"}).out, "first.jpg\nslow.jpg\nquick.jpg\n");
}

TEST_F(PackToolTest, EncryptedEntriesNeedTheRightPassword) {
  Write("base", "image");
  Write("a.jpg", Jpeg("abc"));
  Write("password", "secret\n");
  Write("wrong", "Secret\n");
  Write("empty", "\n");
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "--encrypt", "--compress",
                  "--password-file", "password", "a.jpg"})
                .status,
            0);
  Write("plain.jpg", Jpeg("plain"));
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
           // The reader's own message for a missing entry, with the entry's name.
           Case{{"extract", "saver", "b.jpg", "--password-file", "empty"},
                "ssaver-pack: Cannot find the file entry with the specified name.: b.jpg\n"},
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
  EXPECT_EQ(plain.out, Jpeg("plain"));
}

TEST_F(PackToolTest, LongListingShowsFlagsAndSizes) {
  Write("base", "image");
  Write("a.jpg", kJpeg);
  Write("z.jpg", Jpeg(std::string(1000, 'z')));
  ASSERT_EQ(Pack({"bind", "--output", "plain", "--base", "base", "a.jpg"}).status, 0);
  ASSERT_EQ(Pack({"bind", "--output", "zip", "--base", "base", "--compress", "z.jpg"}).status, 0);
  EXPECT_EQ(Pack({"list", "--long", "plain"}).out,
            "FLAGS     STORED       SIZE  NAME\n"
            "--           159        159  a.jpg\n");
  const std::string zip = Pack({"list", "zip", "--long"}).out;
  EXPECT_NE(zip.find("\n-z    "), std::string::npos) << zip;
  EXPECT_NE(zip.find("       1159  z.jpg\n"), std::string::npos) << zip;
  // The encrypted password marker is stored but not extracted.
  ASSERT_EQ(Pack({"bind", "--output", "enc", "--base", "base", "--encrypt", "a.jpg"}).status, 0);
  EXPECT_EQ(Pack({"list", "--long", "enc"}).out,
            "FLAGS     STORED       SIZE  NAME\n"
            "e-           163        159  a.jpg\n");
  ASSERT_EQ(Pack({"bind", "--output", "both", "--base", "base", "--encrypt", "--compress", "z.jpg"})
                .status,
            0);
  const std::string both = Pack({"list", "--long", "both"}).out;
  EXPECT_NE(both.find("\nez    "), std::string::npos) << both;
  EXPECT_NE(both.find("       1159  z.jpg\n"), std::string::npos) << both;
}

// A crafted header's size is never shown as it lies: a compressed entry of a
// size of 0 or less extracts to nothing, one past the inflation limit to
// nothing at all.
TEST_F(PackToolTest, LongListingShowsWhatExtractionGivesForCraftedSizes) {
  const std::string data =
      DataBlock(3, -5, "abc") + DataBlock(3, INT32_MIN, "abc") + DataBlock(3, INT32_MAX, "abc");
  const std::string catalogue =
      Record(0, 1, "negative") + Record(12, 1, "most negative") + Record(24, 1, "largest");
  Write("saver", Bound(data + catalogue + EndRecord(3, static_cast<std::int32_t>(data.size()))));
  const Outcome outcome = Pack({"list", "--long", "saver"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "FLAGS     STORED       SIZE  NAME\n"
            "-z             3          0  negative\n"
            "-z             3          0  most negative\n"
            "-z             3          ?  largest\n");
  EXPECT_EQ(Pack({"extract", "saver", "negative"}).out, "");
}

TEST_F(PackToolTest, ListEscapesNamesThatWouldDriveTheTerminal) {
  Write("base", "image");
  Write("two\nlines\x1B[2J.jpg", Jpeg("x"));
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "two\nlines\x1B[2J.jpg"}).status,
            0);
  EXPECT_EQ(Pack({"list", "saver"}).out, "two\\x0Alines\\x1B[2J.jpg\n");
  EXPECT_EQ(Pack({"extract", "saver", "two\nlines\x1B[2J.jpg"}).out, Jpeg("x"));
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
  Write("a.jpg", kJpeg);
  fs::create_directory(PathOf("sub"));
  Write("sub/a.jpg", Jpeg("other"));
  fs::create_directory(PathOf("texts"));
  Write("texts/notes.txt", "not a picture");
  Write("out", "previous content");
  Write("empty-password", "\r\n");
  Write("password", "secret");
  Write("empty.jpg", "");
  Write("text.jpg", "not a picture at all");
  Write("cut.jpg", kJpeg.substr(0, 100));
  // A FIFO nobody writes to: opening it would block for ever.
  ASSERT_EQ(::mkfifo(PathOf("fifo.jpg").c_str(), 0600), 0);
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
        Refusal{"flag_with_a_value",
                {"bind", "--output", "out", "--compress=yes", "a.jpg"},
                2,
                "option --compress takes no value"},
        Refusal{
            "password_file_without_encrypt",
            {"bind", "--output", "out", "--base", "base", "--password-file", "password", "a.jpg"},
            2,
            "bind --password-file needs --encrypt"},
        Refusal{"missing_picture",
                {"bind", "--output", "out", "--base", "base", "a.jpg", "b.jpg"},
                1,
                "Cannot open file b.jpg: No such file or directory"},
        Refusal{"folder_without_pictures",
                {"bind", "--output", "out", "--base", "base", "texts/"},
                1,
                "No pictures to bind"},
        Refusal{"picture_is_a_fifo",
                {"bind", "--output", "out", "--base", "base", "fifo.jpg"},
                1,
                "Cannot open file fifo.jpg: not a regular file"},
        Refusal{"picture_is_a_device",
                {"bind", "--output", "out", "--base", "base", "a.jpg", "/dev/zero"},
                1,
                "Cannot open file /dev/zero: not a regular file"},
        Refusal{"empty_picture",
                {"bind", "--output", "out", "--base", "base", "a.jpg", "empty.jpg"},
                1,
                "empty.jpg is not a picture of a format the binder reads (JPEG, HEIF, AVIF, PNG, "
                "WebP, TIFF)"},
        Refusal{"text_picture",
                {"bind", "--output", "out", "--base", "base", "text.jpg"},
                1,
                "text.jpg is not a picture of a format the binder reads (JPEG, HEIF, AVIF, PNG, "
                "WebP, TIFF)"},
        Refusal{"picture_cut_in_its_header",
                {"bind", "--output", "out", "--base", "base", "cut.jpg"},
                1,
                "Cannot read picture cut.jpg: Invalid JPEG file structure: missing SOS marker"},
        Refusal{"output_is_a_picture",
                {"bind", "--output", "./sub/../a.jpg", "--base", "base", "a.jpg"},
                1,
                "Cannot create file ./sub/../a.jpg: it is also the input a.jpg"},
        Refusal{"output_is_the_base",
                {"bind", "--output", "base", "--base", "./base", "a.jpg"},
                1,
                "Cannot create file base: it is also the input ./base"},
        Refusal{"output_is_a_folder",
                {"bind", "--output", "sub", "--base", "base", "a.jpg"},
                1,
                "Cannot create file sub: is a directory"},
        Refusal{"same_entry_name",
                {"bind", "--output", "out", "--base", "base", "a.jpg", "sub/a.jpg"},
                1,
                "a.jpg and sub/a.jpg would both be named a.jpg; only the first could be shown"},
        Refusal{"missing_base",
                {"bind", "--output", "out", "--base", "nothing", "a.jpg"},
                1,
                "Cannot open file nothing: No such file or directory"},
        Refusal{"encrypt_with_empty_password",
                {"bind", "--output", "out", "--base", "base", "--encrypt", "--password-file",
                 "empty-password", "a.jpg"},
                1,
                "Cannot encrypt with an empty password"},
        Refusal{"encrypt_without_password_file",
                {"bind", "--output", "out", "--base", "base", "--encrypt", "--password-file",
                 "nothing", "a.jpg"},
                1,
                "Cannot open file nothing: No such file or directory"},
        Refusal{"output_folder_missing",
                {"bind", "--output", "no/out", "--base", "base", "a.jpg"},
                1,
                "Cannot create file no/out: No such file or directory"},
        // A number option's mistake names the range it allows, as the option is spelt.
        Refusal{
            "quality_above_its_range",
            {"bind", "--output", "out", "--base", "base", "--orient", "--quality", "101", "a.jpg"},
            2,
            "--quality takes a number from 1 to 100, not 101"},
        Refusal{"quality_zero",
                {"bind", "--output", "out", "--base", "base", "--orient", "--quality=0", "a.jpg"},
                2,
                "--quality takes a number from 1 to 100, not 0"},
        Refusal{
            "quality_not_a_number",
            {"bind", "--output", "out", "--base", "base", "--orient", "--quality", "9x", "a.jpg"},
            2,
            "--quality takes a number from 1 to 100, not 9x"},
        Refusal{"jobs_zero",
                {"bind", "--output", "out", "--base", "base", "-j", "0", "a.jpg"},
                2,
                "-j takes a number from 1 to 256, not 0"},
        Refusal{"jobs_above_their_range",
                {"bind", "--output", "out", "--base", "base", "--jobs", "257", "a.jpg"},
                2,
                "--jobs takes a number from 1 to 256, not 257"},
        Refusal{"seed_negative",
                {"bind", "--output", "out", "--base", "base", "--order", "shuffle", "--seed", "-1",
                 "a.jpg"},
                2,
                "--seed takes a number from 0 to 18446744073709551615, not -1"},
        Refusal{"fit_without_height",
                {"bind", "--output", "out", "--base", "base", "--fit", "64", "a.jpg"},
                2,
                "--fit takes WIDTHxHEIGHT (for example 1920x1080) or screen, not 64"},
        Refusal{"fit_zero_wide",
                {"bind", "--output", "out", "--base", "base", "--fit", "0x48", "a.jpg"},
                2,
                "--fit takes WIDTHxHEIGHT (for example 1920x1080) or screen, not 0x48"},
        Refusal{"fit_of_three_sides",
                {"bind", "--output", "out", "--base", "base", "--fit", "64x48x2", "a.jpg"},
                2,
                "--fit takes WIDTHxHEIGHT (for example 1920x1080) or screen, not 64x48x2"},
        Refusal{"fit_negative",
                {"bind", "--output", "out", "--base", "base", "--fit", "-64x48", "a.jpg"},
                2,
                "--fit takes WIDTHxHEIGHT (for example 1920x1080) or screen, not -64x48"}),
    [](const auto& info) { return std::string(info.param.what); });

class BrokenArchiveTest : public PackToolTest,
                          public ::testing::WithParamInterface<BrokenArchive> {};

// list and extract end in the reader's message; a failure of an entry's data
// names the entry, and list, which reads no entry, succeeds.
TEST_P(BrokenArchiveTest, FailsWithTheReadersMessage) {
  Write("saver", GetParam().file());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "saver"},
                                               {"list", "--long", "saver"},
                                               {"extract", "saver", "a"}}) {
    const Outcome outcome = Pack(args);
    if (!GetParam().entry.empty() && args[0] == "list") {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      continue;
    }
    EXPECT_EQ(outcome.status, 1) << args[0];
    EXPECT_EQ(outcome.err, "ssaver-pack: " + GetParam().toolMessage + "\n") << args[0];
    EXPECT_EQ(outcome.out, "") << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenArchiveTest,
                         ::testing::ValuesIn(BrokenArchivesWhere([](const BrokenArchive& c) {
                           return !c.toolMessage.empty();
                         })),
                         [](const auto& info) { return TestNameOf(info.param); });

const std::string kEntryA = DataBlock("A") + Record(0, 0, "a") + EndRecord(1, 10);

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

// The version is the project's, as CMake sets it.
TEST_F(PackToolTest, Version) {
  const Outcome outcome = Pack({"--version"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, std::string("ssaver-pack ") + kSsaverVersion + "\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_NE(Pack({"--help"}).out.find("ssaver-pack --version"), std::string::npos);
}

TEST_F(PackToolTest, ExtractFailuresOfItsOwnFiles) {
  Write("saver", Bound(kEntryA));
  Outcome outcome = Pack({"extract", "saver", "a", "--password-file", "nothing"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ssaver-pack: Cannot open file nothing: No such file or directory\n");
  outcome = Pack({"extract", "saver", "a", "--output", "no/out"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ssaver-pack: Cannot create file no/out: No such file or directory\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"saver"});
}

// Passwords and pictures come from pipes as readily as from files: read to
// their end, not taken as empty because a pipe has no size.
TEST_F(PackToolTest, PasswordFilesAndPicturesMayBePipes) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  Write("password", "secret\n");
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "--encrypt", "--password-file",
                  "/dev/stdin", "a.jpg"},
                 "secret\n")
                .status,
            0);
  Outcome outcome = Pack({"extract", "saver", "a.jpg", "--password-file", "password"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, Jpeg("a"));
  outcome = Pack({"extract", "saver", "a.jpg", "--password-file", "/dev/stdin"}, "secret\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, Jpeg("a"));

  const std::string picture = Jpeg(Pattern(60000, 7));
  outcome = Pack({"bind", "--output", "piped", "--base", "base", "/dev/stdin"}, picture);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Pack({"extract", "piped", "stdin"}).out, picture);
}

// Devices, FIFOs and the like are written in place, never replaced by a
// regular file; a link is written through.
TEST_F(PackToolTest, OutputsThatAreNotRegularFilesAreWrittenInPlace) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "a.jpg"}).status, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bind", "--output", "/dev/null", "--base", "base", "a.jpg"},
        {"extract", "saver", "a.jpg", "--output", "/dev/null"}}) {
    const Outcome outcome = Pack(args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  // Standard output named as a path.
  Outcome outcome = Pack({"extract", "saver", "a.jpg", "--output", "/dev/stdout"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, Jpeg("a"));
  // Through a link, the file it leads to is replaced and the link stays.
  Write("target", "old");
  fs::create_symlink("target", PathOf("link"));
  outcome = Pack({"extract", "saver", "a.jpg", "--output", "link"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(fs::is_symlink(PathOf("link")));
  EXPECT_EQ(ReadWholeFile(PathOf("target")), Jpeg("a"));
}

TEST_F(PackToolTest, ExtractNeverWritesOverTheArchiveOrItsPassword) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  Write("password", "secret");
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "--encrypt", "--password-file",
                  "password", "a.jpg"})
                .status,
            0);
  const std::string saver = ReadWholeFile(PathOf("saver"));
  fs::create_hard_link(PathOf("saver"), PathOf("same"));
  for (const auto& [output, input] : std::vector<std::pair<std::string, std::string>>{
           {"saver", "saver"}, {"same", "saver"}, {"password", "password"}}) {
    const Outcome outcome =
        Pack({"extract", "saver", "a.jpg", "--password-file", "password", "--output", output});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ssaver-pack: Cannot create file " + output + ": it is also the input " +
                               input + "\n");
  }
  EXPECT_EQ(ReadWholeFile(PathOf("saver")), saver);
  EXPECT_EQ(ReadWholeFile(PathOf("password")), "secret");
}

// A base that was bound before gives only its executable part: its old
// archive does not travel along inside the new one.
TEST_F(PackToolTest, ABoundBaseGivesOnlyItsExecutablePart) {
  const std::string image = Pattern(3000, 5);
  Write("base", image);
  Write("old.jpg", Jpeg(Pattern(2000, 8)));
  Write("new.jpg", Jpeg("new"));
  ASSERT_EQ(Pack({"bind", "--output", "first", "--base", "base", "old.jpg"}).status, 0);
  const Outcome outcome =
      Pack({"bind", "--output", "second", "--base", "first", "--encrypt", "new.jpg"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string second = ReadWholeFile(PathOf("second"));
  EXPECT_EQ(second.substr(0, image.size()), image);
  EXPECT_EQ(second.find(Pattern(2000, 8).substr(0, 64)), std::string::npos);
  EXPECT_EQ(Pack({"list", "second"}).out, "new.jpg\n");
  // Binding again with the plain base gives the very same bytes.
  ASSERT_EQ(Pack({"bind", "--output", "third", "--base", "base", "--encrypt", "new.jpg"}).status,
            0);
  EXPECT_EQ(ReadWholeFile(PathOf("third")), second);
  // A trailer that claims more than the file holds is not a base.
  Write("broken", Bound("short").substr(12));
  EXPECT_EQ(Pack({"bind", "--output", "fourth", "--base", "broken", "new.jpg"}).err,
            "ssaver-pack: Stream read error\n");
}

// An existing output keeps its permission bits (bind adds execute where
// reading is allowed); a new one gets the usual mode under the umask.
TEST_F(PackToolTest, OutputsKeepTheirModeAndNewOnesFollowTheUmask) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "a.jpg"}).status, 0);
  const auto modeOf = [&](const std::string& name) {
    struct stat info {};
    ::stat(PathOf(name).c_str(), &info);
    return info.st_mode & 07777;
  };
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(modeOf("saver"), 0777 & ~mask);
  struct Case {
    std::vector<std::string> args;
    mode_t before, after;
  };
  for (const Case& c : {Case{{"extract", "saver", "a.jpg", "--output", "out"}, 0600, 0600},
                        Case{{"extract", "saver", "a.jpg", "--output", "out"}, 0640, 0640},
                        Case{{"bind", "--output", "out", "--base", "base", "a.jpg"}, 0700, 0700},
                        Case{{"bind", "--output", "out", "--base", "base", "a.jpg"}, 0640, 0750},
                        Case{{"bind", "--output", "out", "--base", "base", "a.jpg"}, 0600, 0700}}) {
    Write("out", "previous");
    ASSERT_EQ(::chmod(PathOf("out").c_str(), c.before), 0);
    const Outcome outcome = Pack(c.args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(modeOf("out"), c.after) << c.args[0] << " over " << std::oct << c.before;
  }
  fs::remove(PathOf("out"));
  ASSERT_EQ(Pack({"extract", "saver", "a.jpg", "--output", "out"}).status, 0);
  EXPECT_EQ(modeOf("out"), 0666 & ~mask);
}

// SIGINT or SIGTERM while bind waits for a picture on a pipe: the hidden
// temporary file goes, the previous output stays, the signal ends the tool.
TEST_F(PackToolTest, ASignalRemovesTheTemporaryFileAndKeepsThePreviousOutput) {
  Write("base", std::string(100000, 'b'));
  Write("out", "previous content");
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ChildProcess bind = Start({"bind", "--output", "out", "--base", "base", "/dev/stdin"},
                              ChildInput::Descriptor(pipe[0]));
    ::close(pipe[0]);
    ASSERT_TRUE(bind.Started());
    // Part of a picture, so bind is known to be reading it.
    ASSERT_EQ(::write(pipe[1], kJpeg.data(), 20), 20);
    const auto temporary = [&] {
      for (const std::string& name : Files()) {
        if (name.rfind(".out.", 0) == 0) return true;
      }
      return false;
    };
    ASSERT_TRUE(bind.WaitFor(temporary));
    bind.Signal(signal);
    const Outcome outcome = bind.Finish();
    ::close(pipe[1]);
    EXPECT_EQ(outcome.status, 128 + signal);
    EXPECT_FALSE(temporary());
    EXPECT_EQ(ReadWholeFile(PathOf("out")), "previous content");
  }
}

// Help and data that cannot be written are failures, with the reason.
TEST_F(PackToolTest, AFailedWriteIsAnError) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  ASSERT_EQ(Pack({"bind", "--output", "saver", "--base", "base", "a.jpg"}).status, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"list", "saver"}, {"extract", "saver", "a.jpg"}}) {
    const Outcome outcome = Pack(args, "", "/dev/full");
    EXPECT_EQ(outcome.status, 1) << args[0];
    EXPECT_EQ(outcome.err, "ssaver-pack: Stream write error: No space left on device\n");
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bind", "--output", "/dev/full", "--base", "base", "a.jpg"},
        {"extract", "saver", "a.jpg", "--output", "/dev/full"}}) {
    const Outcome outcome = Pack(args);
    EXPECT_EQ(outcome.status, 1) << args[0];
    EXPECT_EQ(outcome.err, "ssaver-pack: Stream write error: No space left on device\n");
  }
}

// File names in messages are escaped as list shows them: nothing in a name
// may drive the terminal or turn the text around.
TEST_F(PackToolTest, MessagesEscapeNamesThatWouldDriveTheTerminal) {
  Write("base", "image");
  const Outcome outcome = Pack({"bind", "--output", "out", "--base", "base",
                                "x\x1B[2J\n\xE2\x80\xAE"
                                "gpj.exe"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ssaver-pack: Cannot open file x\\x1B[2J\\x0A\\xE2\\x80\\xAEgpj.exe: No such file or "
            "directory\n");
  const Outcome usage = Pack({"list", "--\x1B]0;title\x07"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')),
            "ssaver-pack: unknown option --\\x1B]0;title\\x07");
}

// list, extract and remove read the archive where it lies: a small entry
// behind a large one costs the same memory as in a small archive. The large
// entry is a hole in a sparse file, so the test costs next to no disk.
TEST_F(PackToolTest, ListAndExtractReadTheArchiveInPlace) {
  const auto write = [&](const std::string& name, std::int32_t holeSize) {
    const std::string head = DataBlock(holeSize, holeSize, "");
    const auto smallAt = static_cast<std::int32_t>(head.size()) + holeSize;
    const std::string small = DataBlock("small");
    const auto catalogueAt = smallAt + static_cast<std::int32_t>(small.size());
    const std::string rest =
        small + Record(0, 0, "large") + Record(smallAt, 0, "small") + EndRecord(2, catalogueAt);
    std::ofstream out(PathOf(name), std::ios::binary);
    out << "image" << head;
    out.seekp(static_cast<std::streamoff>(5 + head.size()) + holeSize);
    out << rest << Trailer(smallAt + static_cast<std::int32_t>(rest.size()));
  };
  write("small.scr", 1);
  write("large.scr", 256 << 20);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"extract", "ARCHIVE", "small"},
        {"list", "--long", "ARCHIVE"},
        {"remove", "ARCHIVE", "large"}}) {
    std::vector<long> peaks;
    for (const std::string archive : {"small.scr", "large.scr"}) {
      std::vector<std::string> words = args;
      std::replace(words.begin(), words.end(), std::string("ARCHIVE"), archive);
      const Outcome outcome = Pack(words);
      ASSERT_EQ(outcome.status, 0) << outcome.err;
      if (args[0] == "extract") {
        EXPECT_EQ(outcome.out, "small");
      }
      peaks.push_back(outcome.peakKilobytes);
    }
    // A copy of the body would show as 256 MiB more.
    EXPECT_LT(peaks[1] - peaks[0], 16 << 10)
        << args[0] << ": " << peaks[0] << " kB, then " << peaks[1] << " kB";
  }
}

// The archive password setting is asked only when pictures are encrypted: a
// password file the setting refuses stops an encrypted bind or extraction,
// not a plain one.
TEST_F(PackToolTest, AnUnusablePasswordSettingStopsOnlyEncryption) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  fs::create_directories(PathOf("config/ssaver"));
  const fs::path passwordFile = PathOf("config/ssaver/password");
  std::ofstream(passwordFile) << "secret\n";
  fs::permissions(passwordFile, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
  const std::string config = PathOf("config").string();
  ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
  ASSERT_EQ(::unsetenv("SSAVER_ARCHIVE_PASSWORD"), 0);

  const Outcome plain = Pack({"bind", "--output", "plain", "--base", "base", "a.jpg"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  const Outcome encrypted =
      Pack({"bind", "--output", "encrypted", "--base", "base", "--encrypt", "a.jpg"});
  EXPECT_EQ(encrypted.status, 1);
  EXPECT_NE(encrypted.err.find("readable by group or others"), std::string::npos) << encrypted.err;
  EXPECT_FALSE(fs::exists(PathOf("encrypted")));

  const Outcome extracted = Pack({"extract", "plain", "a.jpg"});
  EXPECT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out, Jpeg("a"));
  Write("key", "other\n");
  ASSERT_EQ(Pack({"bind", "--output", "encrypted", "--base", "base", "--encrypt", "--password-file",
                  "key", "a.jpg"})
                .status,
            0);
  const Outcome refused = Pack({"extract", "encrypted", "a.jpg"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("readable by group or others"), std::string::npos) << refused.err;
  ::unsetenv("XDG_CONFIG_HOME");
}

// settings changes a show as add and remove do: under the edit lock, taken
// before it reads the show (so no edit of either is lost), and only where the
// show may be written. Printing needs neither.
TEST_F(PackToolTest, SettingsTakeTheEditLockAndItsPermissionRule) {
  const Outcome outcome = EditWhileAnotherEdits({"settings", "show", "--duration", "4"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "ssaver-pack: waiting for another edit of show to end\n");
  EXPECT_EQ(Pack({"list", "show"}).out, "first.jpg\nslow.jpg\n");
  EXPECT_EQ(Pack({"settings", "show"}).out.substr(0, 12), "duration: 4\n");

  // A show its owner made read-only, in a folder where a new file could be
  // put over it. Root writes whatever the mode says: as root the tool runs
  // as nobody.
  ASSERT_EQ(::chmod(PathOf("show").c_str(), 0444), 0);
  const bool root = ::geteuid() == 0;
  if (root) fs::permissions(folder_.Path(), fs::perms::all);
  const auto asOwner = [&](std::vector<std::string> args) {
    if (!root) return Pack(args);
    args.insert(args.begin(),
                {"--reuid=65534", "--regid=65534", "--clear-groups", SSAVER_PACK_PATH});
    return RunProgram("setpriv", args, io_.Path(), Options(ChildInput::Pipe()));
  };
  const std::string before = ReadWholeFile(PathOf("show"));
  const Outcome refused = asOwner({"settings", "show", "--duration", "5"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "ssaver-pack: Cannot open file show: Permission denied\n");
  EXPECT_EQ(ReadWholeFile(PathOf("show")), before);
  const Outcome printed = asOwner({"settings", "show"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out.substr(0, 12), "duration: 4\n");
}

// settings takes a show, or an executable a show is bound onto, in a regular
// file; anything else is refused at once and left byte for byte.
TEST_F(PackToolTest, SettingsRefuseWhatIsNoShow) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  ASSERT_EQ(Pack({"bind", "--output", "show", "--base", "base", "a.jpg"}).status, 0);
  const std::string show = ReadWholeFile(PathOf("show"));
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"notes.txt", "not a program\n"}, {"photo.jpg", Jpeg("photo")}, {"empty", ""}}) {
    Write(name, bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"settings", name, "--duration", "4"},
          {"settings", name, "--reset"},
          {"settings", name}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      const Outcome outcome = Pack(args);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, "ssaver-pack: " + name +
                                 " is neither a show nor an executable (ELF or PE) that a show is "
                                 "bound onto\n");
      EXPECT_EQ(ReadWholeFile(PathOf(name)), bytes);
    }
  }
  fs::create_directory(PathOf("folder"));
  for (const std::string& path : {std::string("/dev/null"), PathOf("folder").string()}) {
    const Outcome outcome = Pack({"settings", path, "--duration", "4"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ssaver-pack: " + path +
                               " is not a regular file, so it cannot be edited as a show\n");
  }
  // A show on a pipe: refused at once, not written into the pipe it is read from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"settings", "/dev/stdin", "--duration", "4"},
        {"settings", "/dev/stdin"}}) {
    ChildProcess piped = Start(args, ChildInput::Pipe(show));
    ASSERT_TRUE(piped.Started());
    EXPECT_TRUE(piped.WaitFor([&] { return piped.Ended(); }, std::chrono::seconds(20)))
        << "settings on a pipe did not end";
    const Outcome outcome = piped.Finish();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "ssaver-pack: /dev/stdin is not a regular file, so it cannot be edited as a show\n");
  }
  // Executables a show is bound onto take settings before any picture.
  const std::string elf = std::string(
                              "\x7F"
                              "ELF\x02\x01\x01",
                              7) +
                          std::string(100, '\0');
  const std::string pe =
      "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0PE\0\0", 8) + std::string(40, '\0');
  for (const std::string& image : {elf, pe}) {
    Write("program", image);
    const Outcome outcome = Pack({"settings", "program", "--duration", "4"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string written = ReadWholeFile(PathOf("program"));
    EXPECT_EQ(written.size(), image.size() + 32);
    EXPECT_EQ(written.substr(0, image.size()), image);
    EXPECT_EQ(Pack({"settings", "program"}).out.substr(0, 12), "duration: 4\n");
  }
}

// Flips one byte of the settings record a show carries, so that its check
// sum no longer holds.
void DamageSettingsRecord(const fs::path& path) {
  std::string bytes = ReadWholeFile(path);
  const std::size_t record = bytes.find(std::string("SSAVSET\x1A", 8));
  ASSERT_NE(record, std::string::npos);
  bytes[record + 20] = static_cast<char>(bytes[record + 20] ^ 0x40);
  WriteWholeFile(path, bytes);
}

// A damaged settings record keeps a show from starting: --reset and new
// values replace it (with a warning), add and remove refuse to carry it
// along, and a show bound onto it leaves it behind.
TEST_F(PackToolTest, ADamagedSettingsRecordIsReplacedNeverCarried) {
  Write("base", "image");
  Write("a.jpg", Jpeg("a"));
  Write("b.jpg", Jpeg("b"));
  ASSERT_EQ(Pack({"bind", "--output", "show", "--base", "base", "a.jpg"}).status, 0);
  ASSERT_EQ(Pack({"settings", "show", "--duration", "4", "--caption", "name"}).status, 0);
  DamageSettingsRecord(PathOf("show"));
  const std::string damaged = ReadWholeFile(PathOf("show"));

  const Outcome printed = Pack({"settings", "show"});
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.err, "ssaver-pack: The show's settings record is damaged\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "show", "b.jpg"}, {"remove", "show", "a.jpg"}}) {
    const Outcome outcome = Pack(args);
    EXPECT_EQ(outcome.status, 1) << args[0];
    EXPECT_EQ(outcome.err,
              "ssaver-pack: The settings record of show is damaged: \"ssaver-pack settings show "
              "--reset\" replaces it\n");
    EXPECT_EQ(ReadWholeFile(PathOf("show")), damaged);
  }
  const Outcome bound = Pack({"bind", "--output", "new", "--base", "show", "b.jpg"});
  EXPECT_EQ(bound.status, 0) << bound.err;
  EXPECT_EQ(bound.err,
            "ssaver-pack: warning: the settings record of show is damaged; the show is bound "
            "without it\n");
  EXPECT_EQ(ReadWholeFile(PathOf("new")).substr(0, 5), "image");
  EXPECT_EQ(Pack({"settings", "new"}).out.substr(0, 22), "duration: 1 (default)\n");
  EXPECT_EQ(ReadWholeFile(PathOf("show")), damaged);

  const std::string warning =
      "ssaver-pack: warning: the settings record of show is damaged; it is replaced\n";
  const Outcome changed = Pack({"settings", "show", "--fade", "0.25"});
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.err, warning);
  EXPECT_EQ(changed.out.substr(0, 33), "duration: 1 (default)\nfade: 0.25\n");
  EXPECT_EQ(Pack({"settings", "show"}).out, changed.out);

  DamageSettingsRecord(PathOf("show"));
  const Outcome reset = Pack({"settings", "show", "--reset"});
  EXPECT_EQ(reset.status, 0) << reset.err;
  EXPECT_EQ(reset.err, warning);
  EXPECT_EQ(ReadWholeFile(PathOf("show")).find("SSAVSET"), std::string::npos);
  EXPECT_EQ(Pack({"list", "show"}).out, "a.jpg\n");
  const Outcome added = Pack({"add", "show", "b.jpg"});
  EXPECT_EQ(added.status, 0) << added.err;
}

// A file-size limit (ulimit -f) fails a write as a full disk does: the tool
// says so, leaves no temporary file and keeps the previous output.
TEST_F(PackToolTest, AFileSizeLimitIsReportedAsAFullDiskIs) {
  Write("base", "image");
  Write("big.jpg", Jpeg(Pattern(1 << 20, 4)));
  Write("a.jpg", Jpeg("a"));
  ASSERT_EQ(Pack({"bind", "--output", "show", "--base", "base", "big.jpg"}).status, 0);
  const std::string show = ReadWholeFile(PathOf("show"));
  Write("out", "previous content");
  const auto limited = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"-c", "ulimit -f 256 && exec \"$0\" \"$@\"", SSAVER_PACK_PATH});
    return RunProgram("/bin/sh", args, io_.Path(), Options(ChildInput::File({})));
  };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bind", "--output", "out", "--base", "base", "big.jpg"},
        {"extract", "show", "big.jpg", "--output", "out"},
        {"settings", "show", "--duration", "4"},
        {"add", "show", "a.jpg"}}) {
    SCOPED_TRACE(args[0]);
    const std::vector<std::string> before = Files();
    const Outcome outcome = limited(args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ssaver-pack: Stream write error: File too large\n");
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(ReadWholeFile(PathOf("out")), "previous content");
    EXPECT_EQ(ReadWholeFile(PathOf("show")), show);
  }
}

}  // namespace
}  // namespace ssaver
