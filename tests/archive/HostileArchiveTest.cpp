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
#include "tests/archive/BoundedChild.h"
#include "tests/support/ArchiveLayout.h"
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

// zlib data of zeros that would inflate to 2 GiB from about 2 MiB: a header,
// then one self-contained full-flush run of 1 MiB of zeros repeated. It has
// no end, so inflation stops only at u or when the data runs out.
const std::string& ZeroBomb() {
  static const std::string bomb = [] {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    const std::string zeros(kMiB, '\0');
    const auto flushed = [&] {
      std::string out(deflateBound(&z, zeros.size()) + 64, '\0');
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      z.avail_in = static_cast<uInt>(zeros.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
      EXPECT_EQ(z.avail_in, 0u);
      out.resize(out.size() - z.avail_out);
      return out;
    };
    std::string data = flushed();
    const std::string run = flushed();
    deflateEnd(&z);
    for (int i = 1; i < 2048; ++i) data += run;
    return data;
  }();
  return bomb;
}

// A body of one entry (flags, stored bytes, u) named "a".
std::string OneEntryBody(std::uint8_t flags, const std::string& stored, std::int32_t u) {
  const std::string block = DataBlock(static_cast<std::int32_t>(stored.size()), u, stored);
  return block + Record(0, flags, "a") + EndRecord(1, static_cast<std::int32_t>(block.size()));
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

TEST_P(HostileArchiveTest, GivesItsOutcomeWithinTheMemoryOfFileAndContent) {
  const HostileCase& c = GetParam();
  ScratchFolder folder;
  const std::string bytes = c.file();
  const std::string path = folder.Write("saver", bytes);
  // The body copy, the stored bytes and the entry's content (twice, for the
  // growth of its stream), plus room for two catalogues of 65535 entries,
  // zlib and the runtime: far below any size a hostile field can claim.
  const std::int64_t budget =
      2 * static_cast<std::int64_t>(bytes.size()) + 2 * c.content + 64 * kMiB;
  const std::string outcome = InBoundedChild(budget, [&] {
    TExtractFromEXE reader;
    reader.ExeFileName = path;
    reader.LoadCatalogue();
    TMemoryStream out;
    reader.ExtractFile(c.entry, out, "pw");
    return Summary(out.Bytes());
  });
  EXPECT_EQ(outcome, c.outcome());
}

const std::string kReadError = "Stream read error";

// The record and end record of a body whose one entry's stored bytes run
// from offset 9 to the body's last byte (the catalogue and end record
// included), with s larger by extra.
std::string StoredToTheLastByte(std::int32_t extra) {
  const std::string rest = "abc" + Record(0, 0, "a") + EndRecord(1, 12);
  const auto s = static_cast<std::int32_t>(rest.size()) + extra;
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

INSTANTIATE_TEST_SUITE_P(
    Fields, HostileArchiveTest,
    ::testing::Values(
        HostileCase{"L the whole file before the trailer",
                    [] { return Bound(OneEntryBody(0, "abc", 3), ""); }, "a",
                    [] { return Summary("abc"); }},
        HostileCase{"L largest",
                    [] { return "image" + OneEntryBody(0, "abc", 3) + Trailer(INT32_MAX); }, "a",
                    [] { return kReadError; }},
        HostileCase{"catalogue offset at the end record and no records",
                    [] { return Bound(DataBlock("abc") + EndRecord(0, 12)); }, "a",
                    [] { return std::string(kFileEntryNotFound); }},
        HostileCase{"65535 records, the last one looked up", SixtyFiveThousandRecords, "last",
                    [] { return Summary("found"); }},
        HostileCase{"name of 65535 bytes against the end record",
                    [] {
                      return Bound(DataBlock("long") + Record(0, 0, "a") +
                                   Record(0, 0, kLongestName) + EndRecord(2, 13));
                    },
                    kLongestName, [] { return Summary("long"); }},
        HostileCase{"stored bytes to the last byte of the body",
                    [] { return StoredToTheLastByte(0); }, "a",
                    [] { return Summary("abc" + Record(0, 0, "a") + EndRecord(1, 12)); }},
        HostileCase{"stored bytes one past the body", [] { return StoredToTheLastByte(1); }, "a",
                    [] { return kReadError; }},
        HostileCase{"data block header in the body's last 9 bytes",
                    [] { return Bound(Record(17, 0, "a") + EndRecord(1, 0)); }, "a",
                    [] { return Summary(""); }},
        HostileCase{"s largest",
                    [] {
                      return Bound(DataBlock(INT32_MAX, 0, "abc") + Record(0, 0, "a") +
                                   EndRecord(1, 12));
                    },
                    "a", [] { return kReadError; }},
        HostileCase{"compression bomb under the cap stops at u",
                    [] { return Bound(OneEntryBody(1, ZeroBomb(), 64 * kMiB)); }, "a",
                    [] { return ZerosSummary(64 * kMiB); }, 64 * kMiB},
        HostileCase{"encrypted compression bomb stops at u",
                    [] {
                      const std::string stored = TextOf(EncryptEntry(
                          "pw", std::as_bytes(std::span(ZeroBomb().data(), ZeroBomb().size()))));
                      return Bound(OneEntryBody(0x81, stored, 64 * kMiB));
                    },
                    "a", [] { return ZerosSummary(64 * kMiB); }, 64 * kMiB},
        HostileCase{"compression bomb with u one over the cap",
                    [] { return Bound(OneEntryBody(1, ZeroBomb(), kMaxInflatedEntrySize + 1)); },
                    "a", [] { return std::string(kZlibError); }},
        HostileCase{"compression bomb with u largest",
                    [] { return Bound(OneEntryBody(1, ZeroBomb(), INT32_MAX)); }, "a",
                    [] { return std::string(kZlibError); }}),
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
