/*
 * Drives a protection that XORs its data and logs its hook calls through the buffer, stream, text
 * and file entry points. A pass calls the begin hook, hands over the data in blocks and calls the
 * end hook, even when a block throws. The stream pass uses blocks of up to 4096 bytes and reports
 * progress to the handler in force, and the file pass chooses between a separate destination and
 * coding in place. The file tests change the process's current folder, so they rely on relative
 * names and on being run one at a time within a process.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/Streams.h"
#include "protection/Progress.h"
#include "protection/Protection.h"
#include "protection/StringFormats.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

namespace fs = std::filesystem;
using testing::TXorProtection;
using testing::XorText;

using testing::Pattern;

// Replaces the whole content and leaves the position at the end, so a test that codes from the
// current position has to rewind first.
void Fill(TMemoryStream& stream, const std::string& bytes) {
  stream.SetSize(0);
  stream.SetPosition(0);
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// Collects progress reports while alive.
class ProgressRecorder {
 public:
  std::vector<std::pair<std::int32_t, std::int32_t>> reports;

 private:
  // The handler is a plain function with a context pointer. The recorder passes itself as that
  // context and gets itself back here.
  static void Record(void* context, TProtection*, std::int32_t current, std::int32_t total) {
    static_cast<ProgressRecorder*>(context)->reports.emplace_back(current, total);
  }
  // Declared after the list, so reporting starts once the list exists and stops before the list is
  // destroyed.
  const ScopedProgressHandler reporting_{{&Record, this}};
};

class ProtectionCoding : public ::testing::Test {
 protected:
  std::vector<std::string> log;
  // The coder keeps a pointer to the log, which is declared first so that it outlives the coder.
  Ref<TXorProtection> coder = MakeRef<TXorProtection>(&log);
};

// The size is handed to the block hook and returned as it stands, even when it is negative. Log
// entries end with the action's number, 0 for actEncode, and a block entry has the size before it.
TEST_F(ProtectionCoding, BufferPassBracketsTheBlockAndGivesTheSizeBack) {
  std::string data = "abc";
  EXPECT_EQ(coder->ProcessBuffer(data.data(), 3, actEncode), 3);
  EXPECT_EQ(data, XorText("abc"));
  EXPECT_EQ(coder->ProcessBuffer(data.data(), -5, actEncode), -5);
  EXPECT_EQ(log, (std::vector<std::string>{"x: begin 0", "x: block 3 0", "x: end 0", "x: begin 0",
                                           "x: block -5 0", "x: end 0"}));
}

TEST_F(ProtectionCoding, BufferPassEndsAlsoWhenTheBlockFails) {
  coder->failOnBlock = true;
  char byte = 0;
  EXPECT_THROW(coder->ProcessBuffer(&byte, 1, actEncode), std::runtime_error);
  // The exception reaches the caller only after the end hook has run.
  EXPECT_EQ(log.back(), "x: end 0");
}

// A null source returns before the begin hook, whatever the size.
TEST_F(ProtectionCoding, StreamWithoutSourceDoesNothing) {
  TMemoryStream dest;
  coder->ProcessStream(nullptr, &dest, 10, actEncode);
  EXPECT_TRUE(log.empty());
}

// 10000 bytes split into 4096 + 4096 + 1808. One report comes before the first block, one follows
// each block with the bytes done so far, and a final 0 of 0 marks the end of the pass.
TEST_F(ProtectionCoding, TenThousandBytesGoInBlocksOf4096WithProgress) {
  ProgressRecorder progress;
  const std::string data = Pattern(10000);
  TMemoryStream source, dest;
  Fill(source, data);
  source.SetPosition(0);
  coder->ProcessStream(&source, &dest, 10000, actEncode);

  EXPECT_EQ(coder->blockSizes, (std::vector<std::int32_t>{4096, 4096, 1808}));
  EXPECT_EQ(progress.reports,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{
                {0, 10000}, {4096, 10000}, {8192, 10000}, {10000, 10000}, {0, 0}}));
  EXPECT_EQ(testing::Text(dest), XorText(data));
  EXPECT_EQ(testing::Text(source), data);
}

// The 4500 bytes from offset 100 take two blocks, 4096 and 404. Each is written back where it was
// read, so the next read must go on right behind it. Bytes 0 to 99 and those from 4600 on stay as
// they were.
TEST_F(ProtectionCoding, NoDestinationCodesTheSourceInPlace) {
  const std::string data = Pattern(5000);
  TMemoryStream stream;
  Fill(stream, data);
  stream.SetPosition(100);
  coder->ProcessStream(&stream, nullptr, 4500, actEncode);
  EXPECT_EQ(testing::Text(stream),
            data.substr(0, 100) + XorText(data.substr(100, 4500)) + data.substr(4600));
}

// A negative size discards the current position, 1234 here, and covers all 9000 bytes.
TEST_F(ProtectionCoding, NegativeSizeCodesTheWholeSourceFromTheStart) {
  const std::string data = Pattern(9000);
  TMemoryStream source, dest;
  Fill(source, data);
  source.SetPosition(1234);
  coder->ProcessStream(&source, &dest, -1, actEncode);
  EXPECT_EQ(testing::Text(dest), XorText(data));
}

// The hooks still run as a pair without a block between them, and the opening and closing reports
// are both 0 of 0.
TEST_F(ProtectionCoding, ZeroSizeTouchesNoData) {
  ProgressRecorder progress;
  TMemoryStream source, dest;
  Fill(source, "abc");
  coder->ProcessStream(&source, &dest, 0, actEncode);
  EXPECT_EQ(log, (std::vector<std::string>{"x: begin 0", "x: end 0"}));
  EXPECT_EQ(progress.reports, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(dest.Size(), 0);
}

// The size is an upper limit. The pass stops when the source has no more bytes, here after 6, and
// still reaches the end hook.
TEST_F(ProtectionCoding, SizeBeyondTheDataEndsEarlyWithoutError) {
  TMemoryStream source, dest;
  Fill(source, "abcdef");
  source.SetPosition(0);
  coder->ProcessStream(&source, &dest, 100000, actEncode);
  EXPECT_EQ(testing::Text(dest), XorText("abcdef"));
  EXPECT_EQ(log.back(), "x: end 0");
}

// A calculation reads the same blocks as a coding pass but writes none of them back. Position 3 is
// neither the start nor the end of the destination, so a rewind or a seek to the end would show.
TEST_F(ProtectionCoding, CalcChangesNothingAndMovesNoDestination) {
  const std::string data = Pattern(5000);
  TMemoryStream source, dest;
  Fill(source, data);
  Fill(dest, "destination");
  dest.SetPosition(3);
  source.SetPosition(0);
  coder->ProcessStream(&source, &dest, -1, actCalc);
  EXPECT_EQ(coder->blockSizes, (std::vector<std::int32_t>{4096, 904}));
  EXPECT_EQ(testing::Text(source), data);
  EXPECT_EQ(testing::Text(dest), "destination");
  EXPECT_EQ(dest.Position(), 3);
}

// The closing 0 of 0 report is sent although the block throws, so a progress display is not left
// standing in the middle of a pass.
TEST_F(ProtectionCoding, FailingBlockStillFinishesThePass) {
  ProgressRecorder progress;
  coder->failOnBlock = true;
  TMemoryStream source;
  Fill(source, Pattern(100));
  EXPECT_THROW(coder->ProcessStream(&source, nullptr, -1, actEncode), std::runtime_error);
  EXPECT_EQ(progress.reports.back(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
  EXPECT_EQ(log.back(), "x: end 0");
}

// Handlers receive 32-bit numbers. 5 of 10 passes unchanged, while 2^32 of 2^33 is divided by 8 to
// give 2^29 of 2^30, which keeps the proportion of one half.
TEST(ProgressReport, LargeTotalsAreScaledToFit) {
  ProgressRecorder progress;
  ReportLargeProgress(nullptr, 5, 10);
  ReportLargeProgress(nullptr, std::int64_t{1} << 32, std::int64_t{1} << 33);
  EXPECT_EQ(progress.reports,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 10}, {1 << 29, 1 << 30}}));
}

// With no handler set, reports go nowhere: not to the handler set before,
// which gets them again once the empty one's scope ends.
TEST(ProgressReport, NoHandlerNoEffect) {
  ProgressRecorder progress;
  {
    const ScopedProgressHandler none({});
    ReportProgress(nullptr, 1, 2);
    ReportLargeProgress(nullptr, std::int64_t{1} << 32, std::int64_t{1} << 33);
  }
  EXPECT_TRUE(progress.reports.empty());
  ReportProgress(nullptr, 3, 4);
  EXPECT_EQ(progress.reports, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 4}}));
}

// ---- Texts -----------------------------------------------------------------

TEST_F(ProtectionCoding, EmptyTextCallsNoHook) {
  EXPECT_EQ(coder->ProcessText("", actEncode, 16), "");
  EXPECT_TRUE(log.empty());
}

// Encoding applies the format to its result, and decoding undoes it on the input first. Format 1
// leaves the bytes as they are, 0 gives an empty text, and -1 gives what 4196 gives. The
// calculation renders the uncoded input: "abc" is 0x61, 0x62, 0x63.
TEST_F(ProtectionCoding, TextFormatAppliesToTheTextSide) {
  struct Case {
    ProtectionAction action;
    std::int32_t format;
    std::string input, expected;
  };
  const Case cases[] = {
      {actEncode, 1, "abc", XorText("abc")},
      {actEncode, 0, "abc", ""},
      {actEncode, 16, "abc", ConvertToFormat(XorText("abc"), 16)},
      {actEncode, -1, "abc", ConvertToFormat(XorText("abc"), 4196)},
      {actDecode, 16, ConvertToFormat(XorText("abc"), 16), "abc"},
      {actDecode, 4196, ConvertToFormat(XorText("hello"), 4196), "hello"},
      {actCalc, 1016, "abc", "616263"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(coder->ProcessText(c.input, c.action, c.format), c.expected);
  }
}

TEST_F(ProtectionCoding, TextDecodingErrorComesBeforeAnyCoding) {
  // The input is turned back into bytes before the pass starts, so a malformed text is refused
  // without a single hook call.
  EXPECT_THROW(coder->ProcessText("G.", actDecode, 16), EStringFormat);
  EXPECT_TRUE(log.empty());
  // Encoding fails only when rendering, after the pass.
  EXPECT_THROW(coder->ProcessText("abc", actEncode, 2), EStringFormat);
  EXPECT_EQ(log.back(), "x: end 0");
}

// ---- Files -----------------------------------------------------------------

class ProtectionFileCoding : public ProtectionCoding {
 protected:
  // The tests name their files relative to the scratch folder.
  void SetUp() override { fs::current_path(dir); }
  // Steps out of the scratch folder before the fixture's members are destroyed, as Windows cannot
  // remove a folder that is a process's current one.
  void TearDown() override { fs::current_path(fs::temp_directory_path()); }

  static void Write(const fs::path& path, const std::string& bytes) {
    testing::WriteWholeFile(path, bytes);
  }
  static std::string Read(const fs::path& path) { return testing::ReadWholeFile(path); }

  testing::ScratchFolder folder;
  // Initialised from the folder above and so has to stay below it, because members are built in
  // order of declaration.
  const fs::path dir = folder.Path();
};

TEST_F(ProtectionFileCoding, SeparateDestinationIsExactlyTheCodedSource) {
  const std::string data = Pattern(10000);
  Write("src.bin", data);
  Write("dst.bin", Pattern(20000));  // longer: must be cut to what was written
  coder->ProcessFile("src.bin", "dst.bin", actEncode);
  EXPECT_EQ(Read("dst.bin"), XorText(data));
  EXPECT_EQ(Read("src.bin"), data);
}

// Each destination stands for the source itself, through another spelling of its path, an empty or
// blank name, or a link. Comparing the two names as text would miss most of these.
TEST_F(ProtectionFileCoding, NamesOfTheSameFileCodeInPlace) {
  const std::string data = Pattern(6000);
  fs::create_directory("sub");
  struct Case {
    const char* dest;
    bool (*prepare)();  // false: this system cannot make such a name
  };
  const Case cases[] = {
      {"x", [] { return true; }},
      {"./x", [] { return true; }},
      {"sub/../x", [] { return true; }},
      {"", [] { return true; }},
      {" \t ", [] { return true; }},
      {"hard",
       [] {
         fs::create_hard_link("x", "hard");
         return true;
       }},
      // Windows programs may lack the privilege for symbolic links.
      {"soft",
       [] {
         std::error_code error;
         fs::create_symlink("x", "soft", error);
         return !error;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest);
    // The row before left the file coded, and a second XOR would turn it back into plain data, so
    // each row starts afresh.
    Write("x", data);
    if (!c.prepare()) continue;
    coder->ProcessFile("x", c.dest, actEncode);
    EXPECT_EQ(Read("x"), XorText(data));
  }
}

// Names differing in case are different files where the file system tells
// case apart (Linux), and one file, coded in place, where it does not (Windows).
TEST_F(ProtectionFileCoding, NamesDifferingInCaseAreTheFilesTheFileSystemSays) {
  const std::string data = Pattern(300);
  Write("a.bin", data);
  // Has to be asked before the pass, which creates the second file where case matters.
  const bool oneFile = fs::exists("A.bin");
  coder->ProcessFile("a.bin", "A.bin", actEncode);
  if (oneFile) {
    EXPECT_EQ(Read("a.bin"), XorText(data));
  } else {
    EXPECT_EQ(Read("a.bin"), data);
    EXPECT_EQ(Read("A.bin"), XorText(data));
  }
}

TEST_F(ProtectionFileCoding, CalcOpensReadOnlySharedAndWritesNothing) {
  const std::string data = Pattern(5000);
  Write("x", data);
  // Another reader that denies writers: an in-place pass cannot have the
  // file, a calculation shares it.
  std::optional<TFileStream> holder(std::in_place, "x", FileOpen::Read, FileShare::DenyWrite);
  coder->ProcessFile("x", "", actCalc);
  coder->ProcessFile("x", "x", actCalc);
  // Two calculations of 5000 bytes each, one with an empty destination and one naming the source,
  // give 4096 and 904 twice.
  EXPECT_EQ(coder->blockSizes, (std::vector<std::int32_t>{4096, 904, 4096, 904}));
  EXPECT_THROW(coder->ProcessFile("x", "", actEncode), EFOpenError);
  holder.reset();
  EXPECT_EQ(Read("x"), data);
}

TEST_F(ProtectionFileCoding, OpenFailuresNameTheFile) {
  Write("x", "data");
  try {
    coder->ProcessFile("missing", "out", actEncode);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file missing");
  }
  // The source is opened first, so a missing one leaves no new destination behind.
  EXPECT_FALSE(fs::exists("out"));
  try {
    coder->ProcessFile("x", "no/such/dir", actEncode);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_STREQ(e.what(), "Cannot create file no/such/dir");
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(ProtectionFileCoding, FailedPassLeavesTheDestinationWithWhatWasWritten) {
  Write("src", Pattern(10000));
  Write("dst", Pattern(20000));
  // Fail on the second block: the first 4096 bytes were written.
  class FailSecond : public TXorProtection {
   public:
    // Throws before the second block is coded, and leaves the first one to the base class.
    void CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action) override {
      if (++blocks == 2) throw std::runtime_error("second block");
      TXorProtection::CodeOwnBlock(buffer, size, action);
    }
    int blocks = 0;
  };
  Ref<FailSecond> failing = MakeRef<FailSecond>();
  EXPECT_THROW(failing->ProcessFile("src", "dst", actEncode), std::runtime_error);
  // The destination is cut to the written length even when the pass throws, so nothing of its
  // former 20000 bytes remains behind the first block.
  EXPECT_EQ(Read("dst"), XorText(Pattern(4096)));
}

TEST_F(ProtectionFileCoding, FilesBeyond32BitSizesAreCodedWhole) {
  // A sparse source of 4 GiB + 5 bytes must not be taken for 5 bytes.
  {
    std::ofstream("big").close();
    fs::resize_file("big", (std::uint64_t{1} << 32) + 5);
  }
  // Replaces the stream pass, so the size that ProcessFile hands over is recorded and the 4 GiB
  // are not read.
  class SizeRecorder : public TProtection {
   public:
    void ProcessStream(TStream*, TStream*, std::int32_t size, ProtectionAction) override {
      sizes.push_back(size);
    }
    std::vector<std::int32_t> sizes;
  };
  Ref<SizeRecorder> recorder = MakeRef<SizeRecorder>();
  Write("small", "12345");
  recorder->ProcessFile("small", "", actCalc);
  recorder->ProcessFile("big", "", actCalc);
  // A length of 5 fits the 32-bit size and is passed as it is. 2^32 + 5 does not, and its low 32
  // bits alone would read as 5, so -1 is passed, which a stream pass takes as the whole source.
  EXPECT_EQ(recorder->sizes, (std::vector<std::int32_t>{5, -1}));
}

}  // namespace
}  // namespace ssaver
