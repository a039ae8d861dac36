// Archives with fields at their extremes, read from a file as the screen
// saver reads them: each ends in its own failure message or its exact bytes,
// and each runs in a child process whose address space may grow only by what
// the file and the entry's real content need, so a size field that is
// believed before it is checked shows up as a failed allocation instead of a
// passing test.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <new>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "archive/EntryEncryption.h"
#include "archive/PLComp.h"
#include "archive/PLConst.h"
#include "archive/Pelican.h"
#include "platform/Format.h"
#include "tests/support/ArchiveLayout.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/BrokenArchives.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// What extraction gave, short enough to compare and print.
std::string Summary(std::span<const std::byte> bytes) {
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t at = 0; at < bytes.size(); at += kMiB) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, kMiB);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
  }
  return FormatText("%zu bytes, crc32 %08lx", bytes.size(), crc);
}
std::string Summary(const std::string& bytes) {
  return Summary(std::as_bytes(std::span(bytes.data(), bytes.size())));
}
std::string ZerosSummary(std::int64_t n) {
  const std::vector<std::byte> zeros(static_cast<std::size_t>(n));
  return Summary(zeros);
}

struct HostileCase {
  const char* what;
  std::function<std::string()> file;  // the whole file: image, body, trailer
  std::string entry;                  // extracted once the catalogue loaded
  std::function<std::string()> outcome;
  std::int64_t content = 0;  // bytes the entry really extracts to
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.what;
}

class HostileArchiveTest : public ::testing::TestWithParam<HostileCase> {};

// What reading entry of the file bytes gives, in a child whose address
// space may grow by the body copy, the stored bytes and the entry's content
// (twice, for the growth of its stream), plus room for two catalogues of
// 65535 entries, zlib and the runtime: far below any size a hostile field
// can claim.
std::string BoundedOutcome(const std::string& bytes, const std::string& entry,
                           std::int64_t content) {
  ScratchFolder folder;
  const std::string path = folder.Write("saver", bytes);
  const std::int64_t budget = 2 * static_cast<std::int64_t>(bytes.size()) + 2 * content + 64 * kMiB;
  return InBoundedChild(budget, [&] {
    TExtractFromEXE reader;
    reader.ExeFileName = path;
    reader.LoadCatalogue();
    TMemoryStream out;
    reader.ExtractFile(entry, out, "pw");
    return Summary(out.Bytes());
  });
}

TEST_P(HostileArchiveTest, GivesItsOutcomeWithinTheMemoryOfFileAndContent) {
  const HostileCase& c = GetParam();
  EXPECT_EQ(BoundedOutcome(c.file(), c.entry, c.content), c.outcome());
}

// Every broken archive fails with its message within the memory of its file.
class BrokenArchiveBoundTest : public ::testing::TestWithParam<BrokenArchive> {};

TEST_P(BrokenArchiveBoundTest, FailsWithItsMessageWithinTheMemoryOfItsFile) {
  const BrokenArchive& c = GetParam();
  EXPECT_EQ(BoundedOutcome(c.file(), c.entry.empty() ? "a" : c.entry, 0), c.message);
}

INSTANTIATE_TEST_SUITE_P(Broken, BrokenArchiveBoundTest, ::testing::ValuesIn(BrokenArchives()),
                         [](const auto& info) { return TestNameOf(info.param); });

// A body whose one entry's stored bytes run from offset 9 to the body's
// last byte, the catalogue and end record included.
std::string StoredToTheLastByte() {
  const std::string rest = "abc" + Record(0, 0, "a") + EndRecord(1, 12);
  const auto s = static_cast<std::int32_t>(rest.size());
  return Bound(DataBlock(s, s, "") + rest);
}

std::string SixtyFiveThousandRecords() {
  const std::string data = DataBlock("x") + DataBlock("found");
  std::string catalogue;
  catalogue.reserve(65535 * 11 + 4);
  for (int i = 0; i < 65534; ++i) catalogue += Record(0, 0, "");
  catalogue += Record(10, 0, "last");
  return Bound(data + catalogue + EndRecord(65535, static_cast<std::int32_t>(data.size())));
}

const std::string kLongestName(65535, 'n');

// Sound archives with fields at their extremes.
INSTANTIATE_TEST_SUITE_P(
    Fields, HostileArchiveTest,
    ::testing::Values(
        HostileCase{"L the whole file before the trailer",
                    [] { return Bound(OneEntryBody(0, "abc", 3), ""); }, "a",
                    [] { return Summary("abc"); }},
        HostileCase{"65535 records, the last one looked up", SixtyFiveThousandRecords, "last",
                    [] { return Summary("found"); }},
        HostileCase{"name of 65535 bytes against the end record",
                    [] {
                      return Bound(DataBlock("long") + Record(0, 0, "a") +
                                   Record(0, 0, kLongestName) + EndRecord(2, 13));
                    },
                    kLongestName, [] { return Summary("long"); }},
        HostileCase{"stored bytes to the last byte of the body", StoredToTheLastByte, "a",
                    [] { return Summary("abc" + Record(0, 0, "a") + EndRecord(1, 12)); }},
        HostileCase{"data block header in the body's last 9 bytes",
                    [] { return Bound(Record(17, 0, "a") + EndRecord(1, 0)); }, "a",
                    [] { return Summary(""); }},
        HostileCase{"compression bomb under the cap stops at u",
                    [] { return Bound(OneEntryBody(1, ZeroBomb(), 64 * kMiB)); }, "a",
                    [] { return ZerosSummary(64 * kMiB); }, 64 * kMiB},
        HostileCase{"encrypted compression bomb stops at u",
                    [] {
                      const std::string stored = TextOf(EncryptEntry(
                          "pw", std::as_bytes(std::span(ZeroBomb().data(), ZeroBomb().size()))));
                      return Bound(OneEntryBody(0x81, stored, 64 * kMiB));
                    },
                    "a", [] { return ZerosSummary(64 * kMiB); }, 64 * kMiB}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The bound itself holds: an allocation of the sizes refused above would
// not fit into it.
TEST(BoundedChild, RefusesAnAllocationBeyondItsBudget) {
  if (!kChildMemoryIsBounded) GTEST_SKIP() << kChildMemoryUnboundedWhy;
  EXPECT_EQ(InBoundedChild(32 * kMiB,
                           [] {
                             TMemoryStream big;
                             big.SetSize(INT32_MAX);
                             return std::string("allocated");
                           }),
            "out of memory: a size field was believed");
}

}  // namespace
}  // namespace ssaver
