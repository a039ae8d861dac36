/*
 * Tests the inflation of stored entries and the streams around it, on data that zlib itself packs
 * in memory. Two tables drive InflateEntry: one of inputs that must give exact bytes, one of
 * inputs that must fail, with the reason checked where the case lists it. A further test holds
 * InflateEntry against ByChunks, a reference that reads the same input through
 * TDecompressionStream, over whole, cut and spoiled data. The last tests pin how that stream
 * seeks, where it leaves its source, and what CopyWholeStream does to its destination.
 */
#include "archive/PLComp.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/PLConst.h"
#include "archive/PLUtils.h"
#include "tests/support/Bytes.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;

// A zlib stream of text; with a dictionary its header asks for it.
std::string Zlib(const std::string& text, const std::string& dictionary = "") {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  if (!dictionary.empty()) {
    // zlib takes the dictionary only between deflateInit and the first deflate call here; that is
    // what makes the header ask for it.
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  }
  // The bound leaves room for the whole output, so the single Z_FINISH call can reach
  // Z_STREAM_END; with less room it would stop early.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Cuts off the unused part of the bound, which would otherwise trail the stream as zero bytes.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bytes that do not repeat in any short period, so chunk seams show.
const std::string kLong = Pattern(70000);

struct InflateCase {
  const char* what;
  std::string stored;
  std::int32_t u;
  std::string expected;
};

class InflateEntryTest : public ::testing::TestWithParam<InflateCase> {};

TEST_P(InflateEntryTest, GivesAtMostUBytes) {
  const std::vector<std::byte> entry = InflateEntry(GetParam().u, BytesOf(GetParam().stored));
  EXPECT_EQ(entry.size(), GetParam().expected.size());
  // Wrapped in EXPECT_TRUE, a mismatch does not print both strings, which may hold 70000 bytes;
  // the size check above gives the readable hint.
  EXPECT_TRUE(TextOf(entry) == GetParam().expected);
}

// A u below the stream's real size is no error: the result just stops there, so 65537 of 70000
// bytes is one full chunk of 65536 and 1 byte more. At u of zero or less the result is empty, and
// the garbage case shows that the stored bytes are then not even checked for a zlib header.
INSTANTIATE_TEST_SUITE_P(
    Cases, InflateEntryTest,
    ::testing::Values(
        InflateCase{"three_bytes", Zlib("\x01\x02\x03"), 3, "\x01\x02\x03"},
        InflateCase{"u_zero_garbage_not_examined", "garbage, not zlib", 0, ""},
        InflateCase{"u_negative", Zlib("abc"), -1, ""},
        InflateCase{"u_most_negative", Zlib("abc"), INT32_MIN, ""},
        InflateCase{"u_exactly_one_chunk", Zlib(kLong), 65536, kLong.substr(0, 65536)},
        InflateCase{"u_one_chunk_and_one_byte", Zlib(kLong), 65537, kLong.substr(0, 65537)},
        InflateCase{"u_the_whole_size", Zlib(kLong), 70000, kLong},
        InflateCase{"u_short_of_the_size", Zlib(kLong), 69999, kLong.substr(0, 69999)},
        InflateCase{"trailing_bytes_after_stream", Zlib("abc") + "trailing junk", 3, "abc"}),
    [](const auto& info) { return std::string(info.param.what); });

struct FailureCase {
  const char* what;
  std::string stored;
  std::int32_t u;
  std::string reason;  // checked when not empty
};

class InflateFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InflateFailureTest, RaisesError) {
  try {
    InflateEntry(GetParam().u, BytesOf(GetParam().stored));
    FAIL() << "no failure";
  } catch (const EDecompressionError& e) {
    // The message is the same for each failure; what tells the cases apart is the reason.
    EXPECT_EQ(e.Message(), "error");
    if (!GetParam().reason.empty()) {
      EXPECT_EQ(e.Reason(), GetParam().reason);
    }
  }
}

// A zlib stream ends in its Adler-32 checksum, so flipping a bit of the last byte leaves the
// packed data intact and only the checksum wrong. The string must not be empty, nor carry bytes
// after the stream.
std::string WithBadChecksum(std::string zlib) {
  zlib.back() = static_cast<char>(zlib.back() ^ 1);
  return zlib;
}

// In the reserved block case 78 DA is a valid header, and the low three bits of FF mark a final
// block of type 3, which deflate does not define. The checksum case asks for 10 bytes of a 3-byte
// text, so that inflation runs on into the checksum. "whatever" is no zlib data, yet its reason is
// the size: the cap is tested before the bytes are.
INSTANTIATE_TEST_SUITE_P(
    Cases, InflateFailureTest,
    ::testing::Values(
        FailureCase{"not_a_zlib_header", "not zlib at all", 1, "incorrect header check"},
        FailureCase{"reserved_block_type", "\x78\xDA\xFF\xFF", 100, ""},
        FailureCase{"checksum_mismatch", WithBadChecksum(Zlib("abc")), 10, ""},
        FailureCase{"preset_dictionary_header", Zlib("abc", "dictionary"), 3,
                    "a preset dictionary is needed"},
        FailureCase{"u_over_the_cap", Zlib("abc"), kMaxInflatedEntrySize + 1,
                    "the entry's size is too large"},
        FailureCase{"u_largest", "whatever", INT32_MAX, "the entry's size is too large"},
        // An entry is whole only at u bytes: less is a corrupt entry, not a short one.
        FailureCase{"data_cut_short", Zlib(kLong).substr(0, 30000), 70000,
                    "the compressed data is cut short"},
        FailureCase{"empty_stored_bytes", "", 5, "the compressed data is cut short"},
        FailureCase{"stream_ends_before_u", Zlib(kLong), 70001,
                    "the data inflates to 70000 bytes, not 70001"},
        FailureCase{"stream_ends_before_the_cap", Zlib("abc"), kMaxInflatedEntrySize,
                    "the data inflates to 3 bytes, not 1073741824"}),
    [](const auto& info) { return std::string(info.param.what); });

// InflateEntry hands zlib its input where it lies and lets it write straight
// into the result; reading the decompression stream in chunks of 65536, the
// plain way, and failing when it gives fewer than u bytes, must give the same
// bytes or the same failure, for input spread over several chunks, stored
// (level 0) and compressed, whole, cut or spoiled.
std::string ByChunks(std::int32_t u, const std::string& stored) {
  TMemoryStream source = StreamOf(stored);
  std::string out;
  try {
    TDecompressionStream inflater(source);
    std::string chunk(65536, '\0');
    // For u = 131073 this makes two full reads, 131072 bytes, and the remainder read below fetches
    // the last 1.
    for (std::int32_t i = 0; i < u / 65536; ++i) {
      // Read may return less than asked at the end of the stream; appending only that count lets
      // the final size check notice the shortage.
      out.append(chunk.data(), static_cast<std::size_t>(inflater.Read(chunk.data(), 65536)));
    }
    if (u % 65536 > 0) {
      out.append(chunk.data(), static_cast<std::size_t>(inflater.Read(chunk.data(), u % 65536)));
    }
  } catch (const EDecompressionError& e) {
    // A failure comes back as its message, so that the caller can compare results and failures
    // alike as strings.
    return e.Message();
  }
  return out.size() < static_cast<std::size_t>(u) ? kZlibError : out;
}

// At level 0 compress2 copies the text into stored blocks, so the result is slightly longer than
// the text. The size variable goes in as the room available and comes out as the length written.
std::string Stored(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 0),
      Z_OK);
  out.resize(size);
  return out;
}

TEST(InflateEntry, AgreesWithTheDecompressionStreamReadInChunks) {
  const std::string text = Pattern(150000) + std::string(150000, 'z') + Pattern(20000);
  const auto size = static_cast<std::int32_t>(text.size());
  for (const std::string& whole : {Zlib(text), Stored(text)}) {
    // The cuts fall exactly at one input chunk of 65536 and 3 bytes past the second, 131072 + 3.
    std::vector<std::string> inputs = {whole, whole.substr(0, 65536), whole.substr(0, 131075),
                                       WithBadChecksum(whole)};
    // The last position lies 5 bytes before the 4-byte checksum, so it spoils the end of the
    // packed data and not the checksum itself.
    for (const std::size_t at : {std::size_t{70000}, whole.size() / 2, whole.size() - 9}) {
      std::string spoiled = whole;
      spoiled[at] = static_cast<char>(spoiled[at] ^ 0x55);
      inputs.push_back(spoiled);
    }
    for (const std::string& input : inputs) {
      // The text has 320000 bytes, so the last u, 390000, is more than even the whole input can
      // give, while 131073 stops long before the end.
      for (const std::int32_t u : {size, size - 1, 131073, size + 70000}) {
        std::string ours;
        try {
          ours = TextOf(InflateEntry(u, BytesOf(input)));
        } catch (const EDecompressionError& e) {
          ours = e.Message();
        }
        EXPECT_TRUE(ours == ByChunks(u, input)) << "input of " << input.size() << ", u " << u;
      }
    }
  }
  // The last byte of a stored block ends the first input chunk: u is met
  // with the chunk used up, so the spoiled checksum behind it is never read.
  const std::string edge = WithBadChecksum(Stored(Pattern(65529)));
  // The sum is 2 bytes of zlib header, 5 of block header and 65529 of data: 65536. The reference
  // must succeed first, or agreement with it would prove nothing.
  ASSERT_EQ(ByChunks(65529, edge), Pattern(65529));
  EXPECT_TRUE(TextOf(InflateEntry(65529, BytesOf(edge))) == Pattern(65529));
}

TEST(DecompressionStream, OnlyRestartsAndSkipsForward) {
  TMemoryStream source = StreamOf(Zlib(kLong));
  TDecompressionStream z(source);
  char buffer[100];
  ASSERT_EQ(z.Read(buffer, 10), 10);
  EXPECT_EQ(z.Position(), 10);
  EXPECT_EQ(z.Seek(5, SeekOrigin::Current), 15);
  EXPECT_EQ(z.Seek(5000, SeekOrigin::Begin), 5000);
  ASSERT_EQ(z.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), kLong.substr(5000, 4));
  // Going back is possible only to the very start, where inflation begins anew.
  EXPECT_EQ(z.Seek(0, SeekOrigin::Begin), 0);
  ASSERT_EQ(z.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), kLong.substr(0, 4));

  const auto invalid = [&](const std::function<void()>& action) {
    try {
      action();
      return std::string("no failure");
    } catch (const EDecompressionError& e) {
      return e.Message();
    }
  };
  EXPECT_EQ(invalid([&] { z.Seek(-1, SeekOrigin::Current); }), kInvalidStreamOperation);
  EXPECT_EQ(invalid([&] { z.Seek(0, SeekOrigin::End); }), kInvalidStreamOperation);
  // The position is 4 by now, so even an absolute seek to where the stream already stands is
  // refused.
  EXPECT_EQ(invalid([&] { z.Seek(4, SeekOrigin::Begin); }), kInvalidStreamOperation);
  EXPECT_EQ(invalid([&] { z.Size(); }), kInvalidStreamOperation);
  EXPECT_EQ(invalid([&] { z.Write("x", 1); }), kInvalidStreamOperation);
  EXPECT_EQ(invalid([&] { z.SetSize(0); }), kInvalidStreamOperation);
  // Skipping forward inflates what it passes over, and running out of the 70000 bytes is a read
  // error, not a stop at the end.
  EXPECT_THROW(z.Seek(1000000, SeekOrigin::Current), EReadError);
}

TEST(DecompressionStream, LeavesSourceJustAfterTheZlibStream) {
  const std::string zlib = Zlib("abc");
  TMemoryStream source = StreamOf("xy" + zlib + "rest");
  source.SetPosition(2);
  {
    // Inflation starts at the source's current position, 2, not at its beginning. The inner scope
    // destroys the inflater before the source's position is checked.
    TDecompressionStream z(source);
    char buffer[16];
    EXPECT_EQ(z.Read(buffer, sizeof buffer), 3);
  }
  EXPECT_EQ(source.Position(), static_cast<std::int64_t>(2 + zlib.size()));
}

TEST(CopyWholeStream, CopiesAllFromAnyPositionAndShrinksTheDestination) {
  TMemoryStream source = StreamOf("0123456789");
  source.SetPosition(7);
  TMemoryStream destination = StreamOf("a much longer old content");
  destination.SetPosition(20);
  // The source's position of 7 must not matter, and the old, longer content must leave no tail
  // behind the 10 copied bytes.
  CopyWholeStream(source, destination);
  EXPECT_EQ(Text(destination), "0123456789");
  EXPECT_EQ(destination.Position(), 0);
  TMemoryStream empty;
  CopyWholeStream(empty, destination);
  EXPECT_EQ(destination.Size(), 0);
}

}  // namespace
}  // namespace ssaver
