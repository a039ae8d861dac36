/*
 * Checks the archive writer by building archives in memory and either comparing their bytes or
 * reading them back. Entries go to the stream as they are added, and Finish then appends the
 * catalogue, the end record and the trailer, so it has to come last. One test saves the whole
 * image to a file for TExtractFromEXE, while others cut off the 8-byte trailer and hand the
 * remaining body to ExtractByName or TFileList. Where an entry is refused, the tests also compare
 * the stream's size or position, since a refusal must leave no partial bytes behind.
 */
#include "archive/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/PLComp.h"
#include "archive/PLConst.h"
#include "archive/Pelican.h"
#include "tests/archive/ZeroPages.h"
#include "tests/support/ArchiveLayout.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;

TEST(ArchiveWriter, LaysOutOneStoredEntryByteForByte) {
  TMemoryStream out = StreamOf("image");
  // StreamOf returns its stream at position 0; without this seek the archive would overwrite the
  // image.
  out.Seek(0, SeekOrigin::End);
  TArchiveWriter writer(out);
  writer.AddEntry("a.jpg", BytesOf("\x01\x02\x03"), false, false, "");
  writer.Finish();
  EXPECT_EQ(Text(out), "image" + kOneEntryArchive);
}

TEST(ArchiveWriter, EmptyArchiveIsTheEndRecordAlone) {
  TMemoryStream out;
  TArchiveWriter writer(out);
  writer.Finish();
  // The end record takes 4 signature, 2 count, 4 reserved and 4 offset bytes, 14 in all. The
  // trailer's length does not include its own 8 bytes.
  EXPECT_EQ(Text(out), EndRecord(0, 0) + Trailer(14));
}

TEST(ArchiveWriter, EveryKindOfEntryReadsBackExactly) {
  // One byte more than 64 KiB.
  std::string large(65537, '\0');
  // i * 7 alone would repeat every 256 bytes. The i / 251 term breaks that: byte 0 is 0, but byte
  // 256 is 1792 + 1, which is 1 after the cast. Misplaced blocks therefore show up in the
  // comparison.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    std::string name;
    std::string bytes;
    bool compress;
    bool encrypt = false;
  };
  // Three contents (empty, short, large) under each of the four flag combinations make the 12
  // entries counted below. Rows with three values leave encrypt false.
  const std::vector<Case> cases = {{"plain-empty", "", false},
                                   {"plain", "abc", false},
                                   {"plain-large", large, false},
                                   {"zip-empty", "", true},
                                   {"zip", "abc", true},
                                   {"zip-large", large, true},
                                   {"enc-empty", "", false, true},
                                   {"enc", "abc", false, true},
                                   {"enc-large", large, false, true},
                                   {"both-empty", "", true, true},
                                   {"both", "abc", true, true},
                                   {"both-large", large, true, true}};
  const std::string password = "pw";
  ScratchFolder folder;
  TMemoryStream image = StreamOf("image bytes");
  image.Seek(0, SeekOrigin::End);
  TArchiveWriter writer(image);
  for (const Case& c : cases) {
    // The password is passed for plain entries too, here and on extraction, and must not alter
    // them.
    writer.AddEntry(c.name, BytesOf(c.bytes), c.compress, c.encrypt, password);
  }
  writer.Finish();
  EXPECT_EQ(writer.Count(), 12);

  TExtractFromEXE reader;
  reader.ExeFileName = folder.Write("saver", Text(image));
  reader.LoadCatalogue();
  ASSERT_EQ(reader.FileList().Count(), 12);
  for (std::int32_t i = 0; i < 12; ++i) {
    const Case& c = cases[static_cast<std::size_t>(i)];
    // The catalogue keeps the order of the AddEntry calls, so index i stands for the same entry on
    // both sides.
    const TFileEntry& entry = reader.FileList()[i];
    EXPECT_EQ(entry.Name, c.name);
    // Bit 0 marks compression and bit 7 encryption, so an entry with both has 0x81.
    EXPECT_EQ(entry.Flags, (c.compress ? 1 : 0) | (c.encrypt ? 0x80 : 0)) << c.name;
    TMemoryStream out;
    reader.ExtractFile(c.name, out, password);
    EXPECT_EQ(Text(out), c.bytes) << c.name;
  }
}

TEST(ArchiveWriter, EncryptedEntriesNeedTheirPassword) {
  TMemoryStream image;
  TArchiveWriter writer(image);
  writer.AddEntry("enc", BytesOf("picture"), false, true, "pw");
  writer.AddEntry("both", BytesOf("picture"), true, true, "pw");
  writer.Finish();
  // Drops the trailer, a 4-byte length and a 4-byte signature, because ExtractByName works on the
  // body alone.
  TMemoryStream body = StreamOf(Text(image).substr(0, static_cast<std::size_t>(image.Size() - 8)));
  for (const char* name : {"enc", "both"}) {
    TMemoryStream out;
    // Refused before any inflation is tried.
    EXPECT_THROW(ExtractByName(name, body, out, "PW"), EPLIncorrectPassword) << name;
  }
  // The empty password leaves an entry as stored: the encrypted body and marker.
  TMemoryStream out;
  ExtractByName("enc", body, out, "");
  // Seven bytes of "picture" and the 4-byte marker.
  EXPECT_EQ(out.Size(), 7 + 4);
  EXPECT_NE(Text(out).substr(0, 7), "picture");

  // Nothing is written for an entry that could never be decrypted.
  const std::int64_t size = image.Size();
  TArchiveWriter second(image);
  try {
    second.AddEntry("a", BytesOf("abc"), true, true, "");
    FAIL() << "no failure";
  } catch (const EPLException& e) {
    EXPECT_EQ(e.Message(), kEmptyEntryPassword);
  }
  EXPECT_EQ(image.Size(), size);
}

TEST(ArchiveWriter, CountAndNameLengthLimits) {
  TMemoryStream out;
  TArchiveWriter writer(out);
  // A record holds the name's length in 16 bits: 65535 is the largest that fits, and 65536 would
  // wrap to 0.
  const std::string longest(65535, 'n');
  EXPECT_THROW(writer.AddStoredEntry(longest + "n", 0, {}, 0), EArchiveLimit);
  EXPECT_EQ(out.Size(), 0);
  writer.AddStoredEntry(longest, 0, BytesOf("L"), 1);
  // Adds 65534 entries to the one above, reaching 65535, the most the 16-bit count can hold. Empty
  // and repeated names are accepted.
  for (int i = 1; i < 65535; ++i) writer.AddStoredEntry("", 0, {}, 0);
  const std::int64_t full = out.Size();
  EXPECT_THROW(writer.AddStoredEntry("one too many", 0, {}, 0), EArchiveLimit);
  EXPECT_EQ(out.Size(), full);
  // The refused entry does not spoil the writer: the archive still finishes and reads back with
  // all 65535 entries.
  writer.Finish();

  TMemoryStream body = StreamOf(Text(out).substr(0, static_cast<std::size_t>(out.Size() - 8)));
  TFileList list;
  list.ReadCatalogue(body);
  ASSERT_EQ(list.Count(), 65535);
  EXPECT_EQ(list[0].Name, longest);
  TMemoryStream entry;
  ExtractByName(longest, body, entry, "");
  EXPECT_EQ(Text(entry), "L");
}

// Counts what is written without looking at it, so that sizes beyond memory
// can be offered from an untouched mapping.
class TSizeSink : public TStream {
 public:
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void*, std::int64_t count) override {
    size_ += count;
    // Claims the full count, so the writer sees a complete write.
    return count;
  }
  // Ignores both arguments and answers the number of bytes counted, as if the position were always
  // at the end.
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return size_; }
  void SetSize(std::int64_t size) override { size_ = size; }

 private:
  std::int64_t size_ = 0;
};

class HugeEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Address space only: the pages are never written.
    memory_ = testing::MapZeroPages(kSize);
    ASSERT_NE(memory_, nullptr);
  }
  void TearDown() override { testing::UnmapZeroPages(memory_, kSize); }
  // A view into the mapping without a copy; n must not exceed kSize, which is not checked here.
  std::span<const std::byte> Bytes(std::size_t n) const {
    return {static_cast<const std::byte*>(memory_), n};
  }

  static constexpr std::size_t kSize = std::size_t{1} << 32;
  const void* memory_ = nullptr;
};

TEST_F(HugeEntryTest, EntriesAndBodiesBeyondTheSigned32BitFieldsAreRefused) {
  TSizeSink sink;
  TArchiveWriter writer(sink);
  // 2^31 is one more than 0x7FFFFFFF, the largest signed 32-bit value.
  EXPECT_THROW(writer.AddStoredEntry("over", 0, Bytes(std::size_t{1} << 31), 0), EArchiveLimit);
  EXPECT_THROW(writer.AddEntry("over", Bytes(std::size_t{1} << 31), false, false, ""),
               EArchiveLimit);
  // Over the inflation cap: the reader could never inflate it.
  EXPECT_THROW(
      writer.AddEntry("zip", Bytes(kMaxInflatedEntrySize + std::size_t{1}), true, false, ""),
      EArchiveLimit);
  // The encrypted password marker would take it past the signed 32-bit size.
  EXPECT_THROW(writer.AddEntry("enc", Bytes(std::size_t{0x7FFFFFFF} - 3), false, true, "pw"),
               EArchiveLimit);
  // In the last case, 0x7FFFFFFF - 3 plus the 4 marker bytes gives 0x80000000, one too many. None
  // of the four refusals may have written even a block header.
  EXPECT_EQ(sink.Position(), 0);
  // Two entries of 1.5 GiB each fit alone but not together.
  writer.AddStoredEntry("first", 0, Bytes(std::size_t{3} << 29), 0);
  const std::int64_t written = sink.Position();
  EXPECT_THROW(writer.AddStoredEntry("second", 0, Bytes(std::size_t{3} << 29), 0), EArchiveLimit);
  EXPECT_EQ(sink.Position(), written);
}

}  // namespace
}  // namespace ssaver
