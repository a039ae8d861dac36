/*
 * Builds a table of damaged archives, each paired with the failure expected from reading it. The
 * bytes are assembled from the layout helpers, with one size, offset, count or signature made to
 * disagree with the rest in most rows. Rows hold functions instead of bytes, so the very large
 * archives are put together only when a test asks for them.
 */
#include "tests/support/BrokenArchives.h"

#include <zlib.h>

#include <cctype>
#include <stdexcept>

#include "archive/PLComp.h"
#include "archive/PLConst.h"
#include "platform/Exception.h"
#include "tests/support/ArchiveLayout.h"

namespace ssaver::testing {

namespace {

constexpr std::int32_t kMiB = 1 << 20;

// One entry "kept" of one byte.
const std::string& GoodBody() {
  // The data block takes 9 bytes of header and one stored byte, so the catalogue starts at offset
  // 10. Other offsets in the table are found alike: 9 plus the stored length.
  static const std::string body = DataBlock("1") + Record(0, 0, "kept") + EndRecord(1, 10);
  return body;
}

// The record and end record of a body whose one entry's stored bytes run
// from offset 9 past the body's last byte by one.
std::string StoredOnePastTheBody() {
  // The rest is 3 + 12 + 14 = 29 bytes, so s becomes 30. The extra byte does exist in the file, as
  // the first of the trailer, so only a check against the end of the body can catch it.
  const std::string rest = "abc" + Record(0, 0, "a") + EndRecord(1, 12);
  const auto s = static_cast<std::int32_t>(rest.size()) + 1;
  return Bound(DataBlock(s, s, "") + rest);
}

// "abcde" as a zlib stream.
const std::string kAbcde("\x78\x9c\x4b\x4c\x4a\x4e\x49\x05\x00\x05\xc8\x01\xf0", 13);

std::function<std::string()> Bytes(std::string bytes) {
  // Wraps ready bytes in a function, giving short rows the same form as those built on demand.
  return [bytes = std::move(bytes)] { return bytes; };
}

std::vector<BrokenArchive> MakeTable() {
  const std::string signature = kInvalidEXESignature;
  const std::string central = kInvalidCentralInfo;
  const std::string read = kStreamReadError;
  const std::string zlib = kZlibError;
  const std::string& good = GoodBody();
  // A length of goodSize + 1 in the trailer puts the start of the body one byte before the start
  // of the file, the smallest overrun possible.
  const auto goodSize = static_cast<std::int32_t>(good.size());
  // An end record is 14 bytes, so dropping its first byte leaves a body one byte too short. A
  // record has 9 bytes before its name length; rows that cut it there append a false length of 5
  // or 65535 in front of a one-letter name.
  return {
      // The catalogue does not load.
      {"empty file", Bytes(""), "", signature, ""},
      {"trailer magic only", Bytes(Trailer(0)), "", signature, ""},
      {"nothing appended", Bytes("an executable of some length"), "", signature, signature},
      {"wrong trailer magic", Bytes(good + I32(18) + "PL\x08\x08"), "", signature, ""},
      {"L past the start of the file", Bytes("x" + good + Trailer(200)), "", read, ""},
      {"L one past the file", Bytes(good + Trailer(goodSize + 1)), "", read, read},
      {"L negative", Bytes("image" + good + Trailer(-1)), "", read, ""},
      {"L most negative", Bytes("image" + good + Trailer(INT32_MIN)), "", read, ""},
      {"L largest", Bytes("image" + good + Trailer(INT32_MAX)), "", read, ""},
      {"L zero", Bytes("image" + Trailer(0)), "", central, ""},
      {"body of 13 bytes", Bytes(Bound(EndRecord(0, 0).substr(1))), "", central, ""},
      {"body without an end record", Bytes(Bound("not a catalogue at all")), "", central, central},
      {"no end magic", Bytes(Bound("PL\x05\x07" + EndRecord(0, 0).substr(4))), "", central, ""},
      {"catalogue offset negative", Bytes(Bound(EndRecord(0, -1))), "", central, ""},
      {"catalogue offset inside end record", Bytes(Bound(EndRecord(0, 1))), "", central, ""},
      {"catalogue offset far out", Bytes(Bound(EndRecord(0, INT32_MAX))), "", central, ""},
      {"catalogue past the body", Bytes(Bound(DataBlock("A") + EndRecord(1000, 10))), "", central,
       central},
      {"more records than bytes", Bytes(Bound(Record(0, 0, "a") + EndRecord(2, 0))), "", central,
       ""},
      {"count at its largest", Bytes(Bound(Record(0, 0, "a") + EndRecord(65535, 0))), "", central,
       ""},
      {"name runs into end record",
       Bytes(Bound(Record(0, 0, "a").substr(0, 9) + U16(5) + "a" + EndRecord(1, 0))), "", central,
       ""},
      {"name length at its largest",
       Bytes(Bound(Record(0, 0, "a").substr(0, 9) + U16(65535) + "a" + EndRecord(1, 0))), "",
       central, ""},
      {"record cut short", Bytes(Bound(Record(0, 0, "").substr(0, 10) + EndRecord(1, 0))), "",
       central, ""},
      // The catalogue loads; entry "a" fails. The tool names the entry in
      // the failures of its data.
      {"stored bytes past the body",
       Bytes(Bound(DataBlock(5000, 5000, "A") + Record(0, 0, "a") + EndRecord(1, 10))), "a", read,
       read + ": a"},
      {"stored bytes one past the body", StoredOnePastTheBody, "a", read, ""},
      {"s largest",
       Bytes(Bound(DataBlock(INT32_MAX, 0, "abc") + Record(0, 0, "a") + EndRecord(1, 12))), "a",
       read, ""},
      {"not zlib",
       Bytes(Bound(DataBlock("not a zlib stream") + Record(0, 1, "a") + EndRecord(1, 26))), "a",
       zlib, "error: a: incorrect header check"},
      // A compressed entry is whole only at its recorded size.
      {"zlib cut short",
       Bytes(Bound(DataBlock(6, 5, kAbcde.substr(0, 6)) + Record(0, 1, "a") + EndRecord(1, 15))),
       "a", zlib, "error: a: the compressed data is cut short"},
      {"zlib shorter than its size",
       Bytes(Bound(DataBlock(static_cast<std::int32_t>(kAbcde.size()), 6, kAbcde) +
                   Record(0, 1, "a") + EndRecord(1, static_cast<std::int32_t>(9 + kAbcde.size())))),
       "a", zlib, "error: a: the data inflates to 5 bytes, not 6"},
      {"compression bomb with u one over the cap",
       [] { return Bound(OneEntryBody(1, ZeroBomb(), kMaxInflatedEntrySize + 1)); }, "a", zlib, ""},
      {"compression bomb with u largest",
       [] { return Bound(OneEntryBody(1, ZeroBomb(), INT32_MAX)); }, "a", zlib, ""},
      {"encrypted too short",
       Bytes(Bound(DataBlock("A") + Record(0, 0x80, "a") + EndRecord(1, 10))), "a",
       kIncorrectPassword, kIncorrectPassword},
      {"catalogue offset at the end record and no records",
       Bytes(Bound(DataBlock("abc") + EndRecord(0, 12))), "a", kFileEntryNotFound, ""},
      {"no such entry", Bytes(Bound(DataBlock("A") + Record(0, 0, "b") + EndRecord(1, 10))), "a",
       kFileEntryNotFound, std::string(kFileEntryNotFound) + ": a"},
  };
}

}  // namespace

const std::vector<BrokenArchive>& BrokenArchives() {
  static const std::vector<BrokenArchive> table = MakeTable();
  return table;
}

// Copies the matching rows in table order. The filter is a plain function pointer, so a lambda
// passed here cannot capture anything.
std::vector<BrokenArchive> BrokenArchivesWhere(bool (*wanted)(const BrokenArchive&)) {
  std::vector<BrokenArchive> cases;
  for (const BrokenArchive& c : BrokenArchives()) {
    if (wanted(c)) cases.push_back(c);
  }
  return cases;
}

// Holds 2048 runs of 1 MiB of zeros, 2 GiB unpacked, which is one byte more than INT32_MAX. Only
// two runs are really compressed; the rest are copies of the second. The result is kept for later
// calls.
const std::string& ZeroBomb() {
  static const std::string bomb = [] {
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflateInit failed");
    const std::string zeros(kMiB, '\0');
    const auto flushed = [&] {
      // The 64 spare bytes leave room for the flush marker, which deflateBound does not count.
      std::string out(deflateBound(&z, zeros.size()) + 64, '\0');
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      z.avail_in = static_cast<uInt>(zeros.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      // A full flush ends on a byte boundary and forgets earlier data, so the output of a run does
      // not depend on what came before it and can be repeated.
      if (deflate(&z, Z_FULL_FLUSH) != Z_OK || z.avail_in != 0) {
        throw std::runtime_error("deflate failed");
      }
      out.resize(out.size() - z.avail_out);
      return out;
    };
    // The first run also carries the zlib header, which may appear only once; the second is the
    // one fit for copying.
    std::string data = flushed();
    const std::string run = flushed();
    // The stream is not finished, so the data has no final block or checksum, and the result of
    // deflateEnd is of no interest.
    deflateEnd(&z);
    // Starts at 1 because data already holds the first run.
    for (int i = 1; i < 2048; ++i) data += run;
    return data;
  }();
  return bomb;
}

// The unpacked size u is passed separately from the stored bytes so that it can be false. The
// block comes first in the body, so its size is also the catalogue's offset.
std::string OneEntryBody(std::uint8_t flags, const std::string& stored, std::int32_t u) {
  const std::string block = DataBlock(static_cast<std::int32_t>(stored.size()), u, stored);
  return block + Record(0, flags, "a") + EndRecord(1, static_cast<std::int32_t>(block.size()));
}

std::string TestNameOf(const BrokenArchive& c) {
  std::string name = c.what;
  for (char& ch : name) {
    // Test names may hold only letters, digits and underscores: "L one past the file" becomes
    // "L_one_past_the_file". The cast is needed because isalnum is undefined for negative values.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

}  // namespace ssaver::testing
