#include "cipher/MAC.h"

#include <gtest/gtest.h>

#include "cipher/HashMD4.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::TXorProtection;

Bytes DigestOf(THash& hash, const std::string& message) {
  hash.Start();
  hash.Feed(message.data(), static_cast<std::int32_t>(message.size()));
  hash.Finish();
  return Bytes(hash.DigestData().begin(), hash.DigestData().begin() + 16);
}

// The keyed digest computed by hand: the password's digest xored into the
// initial words, then the message digested from there.
Bytes KeyedDigest(const Bytes& passwordDigest, const std::string& message) {
  auto plain = MakeRef<THash_MD4>();
  plain->Start();
  for (int i = 0; i < 16; ++i) plain->DigestArea()[i] ^= passwordDigest[i];
  plain->Feed(message.data(), static_cast<std::int32_t>(message.size()));
  plain->Finish();
  return Bytes(plain->DigestData().begin(), plain->DigestData().begin() + 16);
}

TEST(MAC, EmptyPasswordGivesThePlainDigest) {
  auto hash = MakeRef<THash_MD4>(new TMAC(""));
  EXPECT_EQ(DigestOf(*hash, "abc"), FromHex("a448017aaf21d8525fc10ae87aa6729d"));
}

TEST(MAC, PasswordDigestKeysTheStartingWords) {
  auto hash = MakeRef<THash_MD4>(new TMAC("secret"));
  auto plain = MakeRef<THash_MD4>();
  const Bytes passwordDigest = DigestOf(*plain, "secret");

  hash->Start();
  Bytes expectedStart = FromHex("0123456789abcdeffedcba9876543210");
  for (int i = 0; i < 16; ++i) expectedStart[i] ^= passwordDigest[i];
  EXPECT_EQ(Bytes(hash->DigestData().begin(), hash->DigestData().begin() + 16), expectedStart);

  const Bytes keyed = DigestOf(*hash, "message digest");
  EXPECT_EQ(keyed, KeyedDigest(passwordDigest, "message digest"));
  EXPECT_NE(keyed, DigestOf(*plain, "message digest"));
  // No state carries over: the next digest is keyed afresh.
  EXPECT_EQ(DigestOf(*hash, "message digest"), keyed);
}

// The MAC's own chained object scrambles both the password digest (through
// the temporary hash of DigestOfText) and every final digest.
TEST(MAC, ChainedObjectScramblesPasswordDigestAndFinalDigest) {
  auto recorder = MakeRef<TXorProtection>();
  auto hash = MakeRef<THash_MD4>(new TMAC("secret", recorder.get()));
  const Bytes keyed = DigestOf(*hash, "abc");

  auto plain = MakeRef<THash_MD4>();
  Bytes passwordDigest = DigestOf(*plain, "secret");
  for (auto& b : passwordDigest) b ^= 0x5A;
  Bytes expected = KeyedDigest(passwordDigest, "abc");
  for (auto& b : expected) b ^= 0x5A;
  EXPECT_EQ(keyed, expected);
  ASSERT_EQ(recorder->actions.size(), 2u);
  EXPECT_EQ(recorder->actions[1], actScramble);
}

TEST(MAC, HashOwnsItsMac) {
  auto recorder = MakeRef<TXorProtection>();
  {
    auto hash = MakeRef<THash_MD4>(new TMAC("pw", recorder.get()));
    EXPECT_EQ(recorder->RefCount(), 2);
  }
  EXPECT_EQ(recorder->RefCount(), 1);
}

}  // namespace
}  // namespace ssaver
