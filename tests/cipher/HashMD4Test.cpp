/*
 * Checks the MD4 hash against known digests and pins down how its streaming calls behave. The
 * fixture's Digest runs Start, one Feed per piece and Finish on a hash object shared by the whole
 * test, and returns the digest as hex; some tests make these calls themselves to look at the state
 * in between. Because the object is reused, each result is right only if Start discards whatever
 * went before.
 */
#include "cipher/HashMD4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Bytes.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::ToHex;

class MD4Test : public ::testing::Test {
 protected:
  std::string Digest(const std::vector<std::string>& pieces) {
    hash->Start();
    for (const std::string& piece : pieces) {
      hash->Feed(piece.data(), static_cast<std::int32_t>(piece.size()));
    }
    hash->Finish();
    return ToHex(hash->DigestData().data(), 16);
  }

  Ref<THash_MD4> hash = MakeRef<THash_MD4>();
};

struct Rfc1320Case {
  std::string input;
  std::string digest;
};

TEST_F(MD4Test, Rfc1320Suite) {
  const Rfc1320Case cases[] = {
      {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "043f8582f241db351ce627e153e7f0e4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  for (const Rfc1320Case& c : cases)
    EXPECT_EQ(Digest({c.input}), c.digest) << '"' << c.input << '"';
}

// Any division into Feed calls, empty ones and ones that fill the buffer
// exactly included, gives the digest of the whole; lengths straddle the
// padding boundaries, where Finish compresses one block or two.
TEST_F(MD4Test, SplitFeedsGiveTheDigestOfTheWhole) {
  // Padding adds one byte and an 8-byte length, so 55 bytes still fit one block (55 + 1 + 8 = 64),
  // while 56 need a second; 119 and 120 are the same edge one block later.
  for (int length : {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 191, 192, 200}) {
    std::string input(static_cast<std::size_t>(length), '\0');
    // Since 7 is odd, the byte pattern repeats only after 256 positions, beyond the longest input,
    // so lost or misplaced bytes change the data.
    for (int i = 0; i < length; ++i) input[i] = static_cast<char>(i * 7 + 3);
    const std::string whole = Digest({input});
    for (int cut = 0; cut <= length; ++cut) {
      const std::string head = input.substr(0, cut), tail = input.substr(cut);
      ASSERT_EQ(Digest({head, tail}), whole) << length << " cut at " << cut;
      const std::size_t mid = tail.size() / 2;
      ASSERT_EQ(Digest({head, "", tail.substr(0, mid), tail.substr(mid)}), whole)
          << length << " cut at " << cut;
    }
  }
}

TEST_F(MD4Test, NegativeOrZeroLengthFeedsNothing) {
  hash->Start();
  hash->Feed("abc", 3);
  hash->Feed("xyz", -5);
  hash->Feed("xyz", 0);
  EXPECT_EQ(hash->ByteCount(), 3u);
  hash->Finish();
  EXPECT_EQ(ToHex(hash->DigestData().data(), 16), "a448017aaf21d8525fc10ae87aa6729d");
}

// Feeding after Finish continues from the digest, with the zeroed buffer and
// the total count since Start; the keystream coding relies on exactly this.
TEST_F(MD4Test, FeedAfterFinishContinuesFromTheDigest) {
  hash->Start();
  hash->Feed("abc", 3);
  hash->Finish();
  EXPECT_EQ(Bytes(hash->BlockBuffer().begin(), hash->BlockBuffer().end()), Bytes(64, 0));
  EXPECT_EQ(hash->ByteCount(), 3u);
  // Without a Start the first padding stays compressed into the state, so the result is not the
  // digest of "abcdef".
  hash->Feed("def", 3);
  hash->Finish();
  EXPECT_EQ(ToHex(hash->DigestData().data(), 16), "b950b85a6037d3caba508341b17d58fa");
  EXPECT_EQ(hash->ByteCount(), 6u);
  EXPECT_EQ(Bytes(hash->BlockBuffer().begin(), hash->BlockBuffer().end()), Bytes(64, 0));
}

TEST_F(MD4Test, StartBeginsAfresh) {
  hash->Start();
  // These four bytes stay buffered without a Finish, so the Start inside the next Digest must drop
  // them.
  hash->Feed("junk", 4);
  Digest({"x"});
  EXPECT_EQ(Digest({"abc"}), "a448017aaf21d8525fc10ae87aa6729d");
  hash->Start();
  EXPECT_EQ(ToHex(hash->DigestData().data(), 16), "0123456789abcdeffedcba9876543210");
}

}  // namespace
}  // namespace ssaver
