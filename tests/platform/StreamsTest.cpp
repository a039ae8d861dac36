/*
 * Puts memory and file streams through reads, seeks, resizes and copies, and pins down where a
 * stream answers with a count and where it throws. A copy starts at the source's current position,
 * except that a count of zero takes the whole source from its beginning. The file tests share a
 * fixture with a scratch folder and reopen the same path under different sharing modes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Exception.h"
#include "platform/Streams.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

using testing::Text;

TEST(MemoryStream, ShortReadAnswersCountAndNeverFails) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "bc");
  EXPECT_EQ(s.Read(buf, 8), 0);
}

TEST(MemoryStream, SeekFromEveryOriginAndRefusesBeforeStart) {
  TMemoryStream s;
  s.WriteBuffer("0123456789", 10);
  EXPECT_EQ(s.Seek(2, SeekOrigin::Begin), 2);
  EXPECT_EQ(s.Seek(3, SeekOrigin::Current), 5);
  EXPECT_EQ(s.Seek(-4, SeekOrigin::End), 6);
  // 10 - 100 lies before the start, so the seek is ignored and answers with the unchanged
  // position, 6.
  EXPECT_EQ(s.Seek(-100, SeekOrigin::End), 6);
}

TEST(MemoryStream, SetSizeZeroEmptiesAndGrowthReadsZeros) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetSize(0);
  EXPECT_EQ(s.Size(), 0);
  s.SetPosition(0);
  s.SetSize(4);
  EXPECT_EQ(Text(s), std::string(4, '\0'));
  // Position 6 is two bytes past the size of 4. The write fills that gap with zeros, which makes 7
  // bytes in all.
  s.SetPosition(6);
  s.WriteBuffer("x", 1);
  EXPECT_EQ(Text(s), std::string(6, '\0') + "x");
}

TEST(StreamCopy, ExactCountOrReadError) {
  TMemoryStream src;
  src.WriteBuffer("hello", 5);
  src.SetPosition(1);
  TMemoryStream dst;
  EXPECT_EQ(dst.CopyFrom(src, 3), 3);
  EXPECT_EQ(Text(dst), "ell");
  try {
    // The first copy left the source at 4 with only "o" to come, so a count of exactly two cannot
    // be met.
    dst.CopyFrom(src, 2);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_THROW(dst.CopyFrom(src, -1), EReadError);
}

// Writing left the source at its end, so a copy from the current position would find nothing.
TEST(StreamCopy, ZeroCopiesWholeSourceFromItsBeginning) {
  TMemoryStream src;
  src.WriteBuffer("whole", 5);
  TMemoryStream dst;
  EXPECT_EQ(dst.CopyFrom(src, 0), 5);
  EXPECT_EQ(Text(dst), "whole");
}

class FileStreamTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) { return folder_.File(name); }
  testing::ScratchFolder folder_;
};

TEST_F(FileStreamTest, OpenAndCreateErrorsCarryThePath) {
  const std::string missing = Path("missing.bin");
  try {
    TFileStream f(missing, FileOpen::Read, FileShare::DenyWrite);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + missing);
  }
  const std::string bad = Path("no/such/dir/x");
  try {
    TFileStream f(bad, FileOpen::Create, FileShare::Exclusive);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + bad);
  }
}

TEST_F(FileStreamTest, ReadWriteSeekAndSetSize) {
  const std::string p = Path("f.bin");
  {
    TFileStream f(p, FileOpen::Create, FileShare::Exclusive);
    f.WriteBuffer("0123456789", 10);
    f.SetSize(6);
    EXPECT_EQ(f.Size(), 6);
  }
  TFileStream f(p, FileOpen::Read, FileShare::DenyWrite);
  EXPECT_EQ(f.Seek(-2, SeekOrigin::End), 4);
  char buf[4];
  EXPECT_EQ(f.Read(buf, 4), 2);
  EXPECT_EQ(std::string(buf, 2), "45");
  TMemoryStream m;
  f.SetPosition(0);
  // The file was cut to 6 bytes, one short of the count asked for.
  EXPECT_THROW(m.CopyFrom(f, 7), EReadError);
}

TEST_F(FileStreamTest, ASizeThatCannotBeLearntIsAnErrorNotAnEmptyFile) {
  // 0 would make a caller take the file for a pipe.
  const std::string p = Path("closed.bin");
  TNativeFile closed = kNoNativeFile;
  {
    TFileStream f(p, FileOpen::Create, FileShare::DenyNone);
    f.WriteBuffer("content", 7);
    closed = f.Handle();
  }
  // The stream that owned this handle is gone, so the handle no longer names an open file and its
  // size cannot be queried.
  TFileStream adopted(closed, p);
  try {
    adopted.Size();
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_FALSE(e.Reason().empty());
  }
}

TEST_F(FileStreamTest, ExclusiveUserIsRefusedWhileReadersDenyWriters) {
  const std::string p = Path("lock.bin");
  { TFileStream f(p, FileOpen::Create, FileShare::Exclusive); }
  TFileStream reader(p, FileOpen::Read, FileShare::DenyWrite);
  TFileStream second(p, FileOpen::Read, FileShare::DenyWrite);
  // Both readers are still open here. They tolerate each other, but an exclusive open for writing
  // clashes with them.
  EXPECT_THROW(TFileStream(p, FileOpen::ReadWrite, FileShare::Exclusive), EFOpenError);
}

}  // namespace
}  // namespace ssaver
