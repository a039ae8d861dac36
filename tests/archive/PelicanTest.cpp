/*
 * Tests reading the catalogue of an archive bound to the end of an executable, and extracting its
 * entries. Most tests compose a body with BodyOf or from single records, wrap it with Bound, write
 * it to a scratch file through Bind, and then read it back with the fixture's reader.
 * LoadCatalogue fills the reader's FileList, while extraction by name reads the catalogue again
 * from the file and leaves that list alone. Other tests run the same operations on bodies in
 * memory, and check the byte sources and the file list by themselves.
 */
#include "archive/Pelican.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "archive/ByteSource.h"
#include "archive/EntryEncryption.h"
#include "archive/PLComp.h"
#include "archive/PLConst.h"
#include "platform/System.h"
#include "tests/support/ArchiveLayout.h"
#include "tests/support/BrokenArchives.h"
#include "tests/support/Bytes.h"
#include "tests/support/Failures.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;

// Body of entries laid out in order: data blocks, catalogue, end record.
struct Entry {
  std::string name;
  std::string stored;
  // The top bit marks an encrypted entry and the low seven bits hold the compression value: 0x81
  // is encrypted with compression 1.
  std::uint8_t flags = 0;
  std::int32_t u = -1;  // -1: the stored size
};
std::string BodyOf(const std::vector<Entry>& entries) {
  std::string data;
  std::string catalogue;
  for (const Entry& e : entries) {
    // The offset must be taken before the block is appended, as it is the place in the body where
    // the block's header begins. A block is a 9-byte header and the stored bytes, so after a first
    // entry of 1 byte the second gets offset 10.
    catalogue += Record(static_cast<std::int32_t>(data.size()), e.flags, e.name);
    const auto s = static_cast<std::int32_t>(e.stored.size());
    // Any negative u is replaced by the stored size, so a block with a truly negative u has to be
    // built with DataBlock directly.
    data += DataBlock(s, e.u < 0 ? s : e.u, e.stored);
  }
  return data + catalogue +
         EndRecord(static_cast<std::uint16_t>(entries.size()),
                   static_cast<std::int32_t>(data.size()));
}

class ReaderTest : public ::testing::Test {
 protected:
  // Points the reader at a new file holding bytes (new, so that no platform
  // refuses to write it while the reader still has the last one open).
  void Bind(const std::string& bytes) {
    reader.ExeFileName = folder.Write("saver" + std::to_string(++binds), bytes);
  }
  int binds = 0;

  // Extracts by name into a fresh stream and checks that it is left rewound. The default password
  // does no harm to plain entries, which ignore it.
  std::string Extract(const std::string& name, const std::string& password = "pw") {
    TMemoryStream out;
    reader.ExtractFile(name, out, password);
    EXPECT_EQ(out.Position(), 0);
    return Text(out);
  }

  // Lists what the last successful LoadCatalogue left in FileList; it does not load anything
  // itself.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < reader.FileList().Count(); ++i) {
      names.push_back(reader.FileList()[i].Name);
    }
    return names;
  }

  ScratchFolder folder;
  TExtractFromEXE reader;
};

TEST_F(ReaderTest, OneEntryArchiveGivesItsThreeBytes) {
  Bind(std::string("MZ executable image") + kOneEntryArchive);
  reader.LoadCatalogue();
  ASSERT_EQ(Names(), std::vector<std::string>{"a.jpg"});
  const TFileEntry& entry = reader.FileList()[0];
  // Offsets count from the start of the body, so the executable image in front of it does not
  // shift them.
  EXPECT_EQ(entry.DataOffset, 0);
  EXPECT_EQ(entry.Flags, 0);
  EXPECT_EQ(entry.ExtraValue, 0);
  EXPECT_FALSE(entry.IsEncrypted());
  EXPECT_EQ(Extract("a.jpg"), "\x01\x02\x03");
}

TEST_F(ReaderTest, EmptyArchiveHasNoEntries) {
  Bind(Bound(EndRecord(0, 0)));
  reader.LoadCatalogue();
  EXPECT_EQ(reader.FileList().Count(), 0);
  EXPECT_EQ(MessageOf([&] { Extract("a.jpg"); }), kFileEntryNotFound);
}

TEST_F(ReaderTest, LookupTakesTheFirstOfEqualNamesAndMindsLetterCase) {
  Bind(Bound(BodyOf({{"a", "0"},
                     {"b", "1"},
                     {"dup", "first"},
                     {"c", "3"},
                     {"", "empty name"},
                     {"dup", "second"},
                     {"Photo1.jpg", "photo"}})));
  EXPECT_EQ(Extract("dup"), "first");
  EXPECT_EQ(Extract(""), "empty name");
  EXPECT_EQ(Extract("Photo1.jpg"), "photo");
  EXPECT_EQ(MessageOf([&] { Extract("photo1.jpg"); }), kFileEntryNotFound);
  // A value no lookup here would give, to show that a failed FindEntry leaves the index untouched.
  std::int32_t index = 42;
  // Extraction does not fill FileList, so the catalogue has to be loaded before the list is
  // searched.
  reader.LoadCatalogue();
  EXPECT_FALSE(reader.FileList().FindEntry("PHOTO1.JPG", index));
  EXPECT_EQ(index, 42);
  EXPECT_TRUE(reader.FileList().FindEntry("dup", index));
  EXPECT_EQ(index, 2);

  // Resolved once for a show: each entry to the one its name finds.
  const std::vector<std::int32_t> first = reader.FileList().FirstEntriesByName();
  // "dup" stands at 2 and 5, and both resolve to 2, since a lookup by name can reach only the
  // first; each other entry resolves to itself.
  EXPECT_EQ(first, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 2, 6}));
  for (std::int32_t i = 0; i < reader.FileList().Count(); ++i) {
    ASSERT_TRUE(reader.FileList().FindEntry(reader.FileList()[i].Name, index));
    EXPECT_EQ(first[static_cast<std::size_t>(i)], index);
  }
  EXPECT_TRUE(TFileList().FirstEntriesByName().empty());
}

TEST_F(ReaderTest, EmptyPlainEntryAndReusedOutput) {
  Bind(Bound(BodyOf({{"empty", ""}, {"three", "xyz"}})));
  TMemoryStream out = StreamOf("old content that is longer");
  // Position 100 lies beyond the 26 old bytes. Extraction must replace the content from the start,
  // not write at the position it finds.
  out.SetPosition(100);
  reader.ExtractFile("three", out, "");
  EXPECT_EQ(Text(out), "xyz");
  EXPECT_EQ(out.Position(), 0);
  reader.ExtractFile("empty", out, "");
  EXPECT_EQ(out.Size(), 0);
  EXPECT_EQ(out.Position(), 0);
}

TEST_F(ReaderTest, FieldsOfTheRecordAreCarried) {
  const std::string stored = "abc";
  // Both records point at the same block at offset 0, which the catalogue allows. The catalogue
  // starts at 12, after 9 bytes of header and 3 of data. Flags 0x85 split into the encryption bit
  // and compression 5, while 0x7F is compression alone.
  Bind(Bound(DataBlock(stored) + Record(0, 0x85, "enc", -7) + Record(0, 0x7F, "z", 9) +
             EndRecord(2, 12, "\xFF\xEE\xDD\xCC")));
  reader.LoadCatalogue();
  const TFileEntry& enc = reader.FileList()[0];
  EXPECT_EQ(enc.Flags, 0x85);
  EXPECT_EQ(enc.Compression, 5);
  EXPECT_EQ(enc.EncryptionMark, "ENTRYPTED");
  EXPECT_TRUE(enc.IsEncrypted());
  EXPECT_EQ(enc.ExtraValue, -7);
  const TFileEntry& z = reader.FileList()[1];
  EXPECT_EQ(z.Compression, 0x7F);
  EXPECT_EQ(z.EncryptionMark, "");
  EXPECT_EQ(z.ExtraValue, 9);
  // The list checks its index, and the message names the one asked for.
  EXPECT_EQ(MessageOf([&] { (void)reader.FileList()[2]; }), "List index out of bounds (2)");
}

// What extraction gives, from the data block's sizes alone: the sizes a
// crafted header may hold are never shown as they lie.
TEST(FileEntry, ExtractedSizeIsWhatExtractionGives) {
  // Without compression u is ignored and the stored size decides: 14 bytes less the 4 of the
  // marker give 10, 4 give 0, and 3 give no size. With compression u decides instead, encrypted or
  // not: zero or less gives 0, the cap gives itself, and one more gives no size.
  const struct {
    bool compressed, encrypted;
    std::int32_t s, u;
    std::optional<std::int64_t> size;
  } cases[] = {
      {false, false, 10, 99, 10},
      {false, true, 14, 99, 10},  // the password marker follows the body
      {false, true, 4, 99, 0},
      {false, true, 3, 99, std::nullopt},  // too short to hold the marker
      {true, false, 10, 500, 500},
      {true, true, 14, 500, 500},
      {true, false, 10, 0, 0},
      {true, false, 10, -5, 0},
      {true, false, 10, INT32_MIN, 0},
      {true, false, 10, kMaxInflatedEntrySize, kMaxInflatedEntrySize},
      {true, false, 10, kMaxInflatedEntrySize + 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.compressed << c.encrypted << " " << c.s << " " << c.u);
    TFileEntry entry;
    entry.Compression = c.compressed ? 1 : 0;
    // The mark is what makes an entry count as encrypted; the flags stay unset here.
    if (c.encrypted) entry.EncryptionMark = "ENTRYPTED";
    TDataBlockHeader header;
    header.StoredSize = c.s;
    header.UncompressedSize = c.u;
    EXPECT_EQ(entry.ExtractedSize(header), c.size);
  }
}

TEST_F(ReaderTest, EncryptedEntriesAreDecryptedThenInflated) {
  const std::string picture = "picture bytes, longer than one block";
  const auto bytes = std::as_bytes(std::span<const char>(picture.data(), picture.size()));
  auto encrypt = [](std::span<const std::byte> plain) {
    const std::vector<std::byte> stored = EncryptEntry("pw", plain);
    return std::string(reinterpret_cast<const char*>(stored.data()), stored.size());
  };
  const auto u = static_cast<std::int32_t>(picture.size());
  // Packing goes the other way round from reading: "both" is compressed first and then encrypted.
  // Its u is the picture's size, 36, as the size after encryption would be wrong for inflation.
  // "short" holds 3 bytes, fewer than the password marker.
  Bind(Bound(BodyOf({{"enc", encrypt(bytes), 0x80},
                     {"both", encrypt(CompressEntryBytes(bytes)), 0x81, u},
                     {"short", "PLO", 0x80}})));
  EXPECT_TRUE(Extract("enc", "pw") == picture);
  EXPECT_TRUE(Extract("both", "pw") == picture);
  // A wrong password is caught by the marker before inflation is tried.
  for (const char* name : {"enc", "both", "short"}) {
    // "short" cannot hold a marker at all, and this too is reported as a wrong password.
    EXPECT_EQ(MessageOf([&] { Extract(name, "wrong"); }), kIncorrectPassword) << name;
  }
  // An empty password decrypts nothing: the stored bytes come out as they are.
  EXPECT_EQ(Extract("short", ""), "PLO");
}

// A password asked for lazily is asked only by an encrypted entry, so that a
// password setting that fails stops no plain entry.
TEST_F(ReaderTest, APasswordSourceIsAskedOnlyForAnEncryptedEntry) {
  const std::string plain = "plain";
  const std::vector<std::byte> stored = EncryptEntry("pw", std::as_bytes(std::span(plain)));
  Bind(Bound(BodyOf(
      {{"plain", plain},
       {"enc", std::string(reinterpret_cast<const char*>(stored.data()), stored.size()), 0x80}})));
  int asked = 0;
  const std::string password = "pw";
  // The written return type matters: without it the lambda would return a copy of the string
  // instead of a reference to it.
  const auto source = [&]() -> const std::string& {
    ++asked;
    return password;
  };
  TMemoryStream out;
  reader.ExtractFile("plain", out, source);
  EXPECT_EQ(Text(out), "plain");
  EXPECT_EQ(asked, 0);
  reader.ExtractFile("enc", out, source);
  EXPECT_EQ(Text(out), "plain");
  // Once for the one encrypted entry; the plain entry before it added nothing.
  EXPECT_EQ(asked, 1);
}

TEST_F(ReaderTest, AnyNonZeroCompressionValueMeansZlib) {
  // Compression 0x42 goes to zlib just as 1 does and fails on the garbage. With u of 0 the stored
  // bytes are not examined, so the same kind of garbage gives an empty result.
  Bind(Bound(
      BodyOf({{"garbage", "not zlib at all", 0x42, 10}, {"garbage-u0", "not zlib", 0x01, 0}})));
  EXPECT_EQ(MessageOf([&] { Extract("garbage"); }), kZlibError);
  EXPECT_EQ(Extract("garbage-u0"), "");
}

// Each case breaks the file or its body so that the catalogue does not
// load; the catalogue loaded before stays.
class BrokenFileTest : public ReaderTest, public ::testing::WithParamInterface<BrokenArchive> {};

TEST_P(BrokenFileTest, FailsWithItsMessageAndKeepsTheCatalogue) {
  Bind(Bound(BodyOf({{"kept", "1"}})));
  reader.LoadCatalogue();
  Bind(GetParam().file());
  EXPECT_EQ(MessageOf([&] { reader.LoadCatalogue(); }), GetParam().message);
  // A failed load must not clear or half fill the list that was there before.
  EXPECT_EQ(Names(), std::vector<std::string>{"kept"});
  // The entry is still listed, but extraction reads the catalogue again from the file now bound,
  // and so meets the same failure.
  EXPECT_EQ(MessageOf([&] { Extract("kept"); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest,
                         ::testing::ValuesIn(BrokenArchivesWhere([](const BrokenArchive& c) {
                           // Cases that name an entry are left out, since this test expects the
                           // load of the catalogue itself to fail.
                           return c.entry.empty();
                         })),
                         [](const auto& info) { return TestNameOf(info.param); });

TEST(Reader, DefaultsToTheRunningExecutable) {
  TExtractFromEXE reader;
  // No ExeFileName is set, so the reader turns to the test program itself, which has no archive
  // bound to it. The name is looked at after the load, which leaves it filled in even though it
  // failed.
  EXPECT_THROW(reader.LoadCatalogue(), EPLInvalidEXESignature);
  EXPECT_EQ(reader.ExeFileName, RunningExecutablePath());
  EXPECT_FALSE(reader.ExeFileName.empty());
}

TEST_F(ReaderTest, FileThatCannotBeOpenedNamesItsPath) {
  reader.ExeFileName = (folder.Path() / "missing").string();
  EXPECT_EQ(MessageOf([&] { reader.LoadCatalogue(); }), "Cannot open file " + reader.ExeFileName);
}

TEST_F(ReaderTest, CatalogueRecordsMayNotOverlapTheEndRecord) {
  // One record of 11 + 3 bytes would need the end record's first 3 bytes.
  Bind(Bound(Record(0, 0, "abc").substr(0, 11) + EndRecord(1, 0)));
  // The missing 3 bytes do exist in the file, so only a limit at the start of the end record, not
  // at the end of the body, catches this.
  EXPECT_EQ(MessageOf([&] { reader.LoadCatalogue(); }), kInvalidCentralInfo);
}

// Entries whose data block leaves the body: a read past the body, checked
// entry by entry, so the good entry beside them stays extractable.
TEST_F(ReaderTest, DataBlocksOutsideTheBodyAreReadErrors) {
  // With 9 bytes of header each, the blocks begin at 0, 13, 22, 33 and 42, and the data ends at
  // 51. The records below use these offsets, so a change to any block here moves the ones after
  // it.
  const std::string data = DataBlock("good") + DataBlock(-1, 0, "") +
                           DataBlock(100000, 100000, "ab") + DataBlock(INT32_MAX, 0, "") +
                           DataBlock(INT32_MIN, 0, "");
  const auto dataSize = static_cast<std::int32_t>(data.size());
  std::string catalogue =
      Record(0, 0, "good") + Record(13, 0, "s negative") + Record(22, 0, "s past body") +
      Record(22, 0x01, "compressed, s past body") + Record(33, 0, "s largest") +
      Record(42, 0, "s most negative") + Record(-1, 0, "offset negative") +
      Record(INT32_MIN, 0, "offset most negative") + Record(INT32_MAX, 0, "offset largest");
  // A header that begins 8 bytes before the end of the body.
  const std::int32_t bodySize =
      dataSize + static_cast<std::int32_t>(catalogue.size() + Record(0, 0, "header cut").size()) +
      14;
  // A record's length depends on its name and not on its offset, so the body size could be worked
  // out before this record existed; the 14 added there is the end record. A header needs 9 bytes
  // and finds 8.
  catalogue += Record(bodySize - 8, 0, "header cut");
  Bind(Bound(data + catalogue + EndRecord(10, dataSize)));
  reader.LoadCatalogue();
  // The catalogue loads with all ten records: offsets and sizes are not judged until an entry is
  // extracted.
  ASSERT_EQ(reader.FileList().Count(), 10);
  // Starts at 1 because entry 0 is the good one, which is tried last, after all the failures.
  for (std::int32_t i = 1; i < reader.FileList().Count(); ++i) {
    const std::string name = reader.FileList()[i].Name;
    EXPECT_EQ(MessageOf([&] { Extract(name); }), "Stream read error") << name;
  }
  EXPECT_EQ(Extract("good"), "good");
}

TEST_F(ReaderTest, FailedExtractionLeavesTheReaderUsable) {
  Bind(Bound(BodyOf({{"a", "A"}})));
  reader.LoadCatalogue();
  EXPECT_EQ(MessageOf([&] { Extract("b"); }), kFileEntryNotFound);
  EXPECT_EQ(Extract("a"), "A");
}

// Every extraction reads the catalogue afresh, but from the file the reader
// opened first: renamed over or removed, the file it started with is read.
TEST_F(ReaderTest, KeepsReadingTheFileItOpenedFirst) {
  // The test renames over and removes a file that the reader holds open, which not every platform
  // permits.
  if (!kNamesOfOpenFilesAreFree) GTEST_SKIP() << "the open file's name cannot be taken here";
  Bind(Bound(BodyOf({{"a", "old"}})));
  // This load opens the file, and the reader keeps it open through the rename and the removal
  // below.
  reader.LoadCatalogue();
  const std::string path = reader.ExeFileName;
  const std::string replacement = folder.Write("replacement", Bound(BodyOf({{"b", "new"}})));
  std::filesystem::rename(replacement, path);
  EXPECT_EQ(Extract("a"), "old");
  // The path now leads to the file with "b"; not finding it shows that the reader did not open the
  // path again.
  EXPECT_EQ(MessageOf([&] { Extract("b"); }), kFileEntryNotFound);
  std::filesystem::remove(path);
  EXPECT_EQ(Extract("a"), "old");
  // Another path is opened on the next read.
  reader.ExeFileName = folder.Write("other", Bound(BodyOf({{"c", "other"}})));
  EXPECT_EQ(Extract("c"), "other");
  // FileList still shows the first file's catalogue, because extracting from the new path does not
  // refresh it.
  EXPECT_EQ(Names(), std::vector<std::string>{"a"});
}

// The reader reads the body where it lies, small reads through a buffer:
// entries of sizes around the buffer's, behind a catalogue larger than it,
// come out as ExtractByName gives them from a whole copy of the body.
TEST_F(ReaderTest, ReadingInPlaceAgreesWithAWholeCopy) {
  std::vector<Entry> entries;
  for (const std::size_t size : {0, 1, 9, 65535, 65536, 65537, 200000}) {
    std::string stored(size, '\0');
    // The bytes depend on both position and size, so a read that is off by one, or that takes
    // another entry's data, shows up. The run repeats only after 256 bytes.
    for (std::size_t i = 0; i < size; ++i) stored[i] = static_cast<char>(i * 7 + size);
    entries.push_back({"entry " + std::to_string(size), stored});
  }
  // Names of 201 to 203 characters and 11 fixed bytes per record bring the catalogue to over 85000
  // bytes, more than the 65536 around which the entry sizes are chosen.
  for (int i = 0; i < 400; ++i) entries.push_back({std::string(200, 'n') + std::to_string(i), "x"});
  Bind(Bound(BodyOf(entries)));
  reader.LoadCatalogue();
  ASSERT_EQ(Names().size(), entries.size());
  TMemoryStream body;
  reader.ReadArchive(body);
  // Keeps the seven sized entries and the very last one, whose record lies at the far end of the
  // catalogue. The archive is already written, so this shortens only the list of entries to
  // compare.
  entries.erase(entries.begin() + 7, entries.end() - 1);
  for (const Entry& e : entries) {
    TMemoryStream fromCopy;
    ExtractByName(e.name, body, fromCopy, "");
    EXPECT_EQ(Text(fromCopy), e.stored) << e.name;
    EXPECT_EQ(Extract(e.name), e.stored) << e.name;
  }
}

// ReadEntry gives an entry's bytes as ExtractFile gives its name's, and the
// reader over a file agrees with the reader over the same bytes in memory,
// failures included.
TEST_F(ReaderTest, ReadEntryAgreesWithExtractFileOverAnySource) {
  const std::string picture = "picture bytes, longer than one block";
  const std::vector<std::byte> stored = EncryptEntry("pw", CompressEntryBytes(BytesOf(picture)));
  const std::string image =
      std::string("MZ image") + Bound(BodyOf({{"plain", "plain bytes"},
                                              {"both", TextOf(stored), 0x81, 36},
                                              {"empty", ""},
                                              {"not zlib", "garbage", 0x01, 5}}));
  Bind(image);
  reader.LoadCatalogue();
  TMemoryByteSource memory(BytesOf(image));
  TArchiveBody body = TArchiveBody::Bound(memory);
  // The body is followed by exactly 8 bytes, which end the image.
  EXPECT_EQ(body.Start() + body.Size() + 8, static_cast<std::int64_t>(image.size()));
  TFileList list;
  body.ReadCatalogue(list);
  // The loops below use one index for both lists, so a difference in length must stop the test
  // here.
  ASSERT_EQ(list.Count(), reader.FileList().Count());
  // Turns a failure into text, so that equal failures compare equal; the prefix keeps a message
  // from passing for an entry's content.
  const auto outcome = [](const std::function<std::string()>& read) -> std::string {
    try {
      return read();
    } catch (const Exception& e) {
      return "failed: " + e.Message();
    }
  };
  // The right, a wrong and an empty password; for the encrypted entry these may end differently,
  // but all three ways of reading must end the same.
  for (const std::string password : {"pw", "wrong", ""}) {
    const auto given = [&]() -> const std::string& { return password; };
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      const std::string name = list[i].Name;
      const std::string fromFile =
          outcome([&] { return TextOf(reader.ReadEntry(reader.FileList()[i], given)); });
      const std::string fromMemory =
          outcome([&] { return TextOf(body.ReadEntry(list[i], given)); });
      const std::string byName = outcome([&] { return Extract(name, password); });
      EXPECT_TRUE(fromFile == fromMemory && fromFile == byName) << name << " " << password;
      // Agreement alone would also hold if all three failed alike, so one result is checked
      // against the real bytes.
      if (name == "both" && password == "pw") {
        EXPECT_TRUE(fromFile == picture);
      }
    }
  }
}

TEST(ByteSource, ReadsOnlyWhatLiesInside) {
  const std::string bytes = "0123456789";
  TMemoryStream stream = StreamOf(bytes);
  TMemoryByteSource memory(BytesOf(bytes));
  TStreamByteSource streamed(stream);
  for (TByteSource* source : std::initializer_list<TByteSource*>{&memory, &streamed}) {
    EXPECT_EQ(source->Size(), 10);
    std::string out(3, '\0');
    // 7 + 3 reaches the end exactly, which is still inside.
    source->ReadAt(7, std::as_writable_bytes(std::span(out)));
    EXPECT_EQ(out, "789");
    // Reading nothing at the very end is allowed, although no byte lies there.
    source->ReadAt(10, {});
    // At 8 only 2 of the 3 bytes remain, and 11 is past the end. With INT64_MAX, adding the length
    // to the offset would overflow, so a bounds check must not rely on that sum.
    for (const std::int64_t offset :
         {std::int64_t{-1}, std::int64_t{8}, std::int64_t{11}, std::int64_t{INT64_MAX}}) {
      EXPECT_THROW(source->ReadAt(offset, std::as_writable_bytes(std::span(out))), EReadError)
          << offset;
    }
  }
}

TEST(ExtractByName, WorksOnABodyInMemoryAtAnyPosition) {
  // The first 42 bytes are the body alone: a block of 9 + 3, a record of 11 + 5 and an end record
  // of 14. The position of 17 set below must have no effect.
  TMemoryStream body = StreamOf(kOneEntryArchive.substr(0, 42));
  body.SetPosition(17);
  TMemoryStream out;
  ExtractByName("a.jpg", body, out, "");
  EXPECT_EQ(Text(out), "\x01\x02\x03");
}

TEST(FileList, FailedReadKeepsTheListAndSuccessReplacesIt) {
  TFileList list;
  TMemoryStream first = StreamOf(BodyOf({{"one", "1"}, {"two", "2"}}));
  list.ReadCatalogue(first);
  // The end record claims three entries where only two records stand before it. Both of them are
  // readable, so a list filled record by record would already have lost its old content when the
  // third fails.
  TMemoryStream broken = StreamOf(Record(0, 0, "x") + Record(0, 0, "y") + EndRecord(3, 0));
  EXPECT_THROW(list.ReadCatalogue(broken), EPLInvalidCentralInfo);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1].Name, "two");
  TMemoryStream second = StreamOf(BodyOf({{"three", "3"}}));
  list.ReadCatalogue(second);
  // A successful read replaces the two old entries and does not add to them.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Name, "three");
}

}  // namespace
}  // namespace ssaver
