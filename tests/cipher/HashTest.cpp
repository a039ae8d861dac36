// The hash object as a protection object: digest, keystream, scramble and
// wipe passes, and what it tells its chained object.
#include "cipher/Hash.h"

#include <gtest/gtest.h>

#include "cipher/HashMD4.h"
#include "protection/StringFormats.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::TXorProtection;

constexpr const char* kInitialWords = "0123456789abcdeffedcba9876543210";

class HashCodingTest : public ::testing::Test {
 protected:
  Bytes Digest() const {
    return Bytes(hash->DigestData().begin(), hash->DigestData().begin() + 16);
  }

  Ref<THash_MD4> hash = MakeRef<THash_MD4>();
};

TEST_F(HashCodingTest, CalcDigestsAndLeavesTheBytes) {
  Bytes data = testing::AsBytes("abc");
  EXPECT_EQ(hash->ProcessBuffer(data.data(), 3, actCalc), 3);
  EXPECT_EQ(data, testing::AsBytes("abc"));
  EXPECT_EQ(Digest(), FromHex("A4 48 01 7A AF 21 D8 52 5F C1 0A E8 7A A6 72 9D"));
}

TEST_F(HashCodingTest, EncodeXorsTheKeystreamAndDecodeRestores) {
  Bytes data(20, 0);
  hash->ProcessBuffer(data.data(), 20, actEncode);
  EXPECT_EQ(data, FromHex("31 48 9C F6 3B 7F C1 70 E9 04 6F 01 76 A6 0B 39 C3 F0 C9 94"));
  // The first 16 bytes are the digest of the initial chaining bytes.
  const Bytes initial = FromHex(kInitialWords);
  auto other = MakeRef<THash_MD4>();
  other->Start();
  other->Feed(initial.data(), 16);
  other->Finish();
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 16),
            Bytes(other->DigestData().begin(), other->DigestData().begin() + 16));
  EXPECT_EQ(Digest(), FromHex(kInitialWords));  // the pass ends with a fresh Start

  hash->ProcessBuffer(data.data(), 20, actDecode);
  EXPECT_EQ(data, Bytes(20, 0));
}

// Every CodeBlock call starts a fresh piece, so the keystream depends on how
// the data is divided into calls.
TEST_F(HashCodingTest, KeystreamDependsOnTheDivisionIntoCalls) {
  Bytes whole(32, 0);
  hash->ProcessBuffer(whole.data(), 32, actEncode);
  EXPECT_EQ(whole, FromHex("31 48 9C F6 3B 7F C1 70 E9 04 6F 01 76 A6 0B 39 C3 F0 C9 94"
                           "B9 88 92 04 AA 03 64 95 3C 1D 0E 25"));

  Bytes split(32, 0);
  hash->BeginCoding(actEncode);
  hash->CodeBlock(split.data(), 20, actEncode);
  hash->CodeBlock(split.data() + 20, 12, actEncode);
  hash->EndCoding(actEncode);
  EXPECT_EQ(Bytes(split.begin(), split.begin() + 20), Bytes(whole.begin(), whole.begin() + 20));
  EXPECT_EQ(Bytes(split.begin() + 20, split.end()), FromHex("84 E7 36 84 4B 1A D1 AD DB 5A 14 18"));
}

TEST_F(HashCodingTest, ScrambleAndWipeOverwriteWithDigestOutput) {
  Bytes data = testing::AsBytes("abc");
  hash->ProcessBuffer(data.data(), 3, actScramble);
  EXPECT_EQ(data, FromHex("A4 48 01"));
  EXPECT_EQ(Digest(), FromHex(kInitialWords));

  // A wipe starts from a random state: the same input is overwritten
  // differently, and with digest bytes rather than the plain scramble.
  Bytes wiped(40, 0);
  hash->ProcessBuffer(wiped.data(), 40, actWipe);
  Bytes scrambled(40, 0);
  hash->ProcessBuffer(scrambled.data(), 40, actScramble);
  EXPECT_NE(wiped, scrambled);
  EXPECT_EQ(Digest(), FromHex(kInitialWords));
}

TEST_F(HashCodingTest, NullBufferOrDisallowedActionCodesNothing) {
  hash->Start();
  hash->Feed("ab", 2);
  hash->CodeBlock(nullptr, 10, actCalc);
  EXPECT_EQ(hash->ByteCount(), 2u);

  hash->SetAllowedActions(kAllActions & ~ActionBit(actEncode));
  Bytes data(20, 7);
  hash->ProcessBuffer(data.data(), 20, actEncode);
  EXPECT_EQ(data, Bytes(20, 7));
}

// The base class has no digest: it cuts no pieces rather than looping forever.
TEST(HashBase, WithoutADigestCodesNothing) {
  auto base = MakeRef<THash>();
  for (ProtectionAction action : {actEncode, actDecode, actScramble, actWipe, actCalc}) {
    Bytes data(10, 9);
    base->ProcessBuffer(data.data(), 10, action);
    EXPECT_EQ(data, Bytes(10, 9)) << int(action);
  }
}

// Its chained object still codes every byte, decoding as it encodes, so that
// decoding undoes encoding.
TEST(HashBase, ItsChainCodesEveryByteInBothDirections) {
  auto chain = MakeRef<TXorProtection>();
  auto base = MakeRef<THash>(chain.get());
  Bytes data(10, 9);
  base->ProcessBuffer(data.data(), 10, actEncode);
  EXPECT_EQ(data, Bytes(10, 9 ^ 0x5A));
  base->ProcessBuffer(data.data(), 10, actDecode);
  EXPECT_EQ(data, Bytes(10, 9));
}

// Every Finish, also the ones inside CodeBlock, hands the final digest to a
// chained object that is not a MAC, to be scrambled in place.
TEST(HashChain, EveryFinishHandsTheDigestToTheChain) {
  auto recorder = MakeRef<TXorProtection>();
  recorder->key = 0xFF;
  auto hash = MakeRef<THash_MD4>(recorder.get());
  hash->Start();
  hash->Feed("abc", 3);
  hash->Finish();
  ASSERT_EQ(recorder->seen.size(), 1u);
  EXPECT_EQ(recorder->seen[0], FromHex("A4 48 01 7A AF 21 D8 52 5F C1 0A E8 7A A6 72 9D"));
  EXPECT_EQ(recorder->actions[0], actScramble);
  EXPECT_EQ(Bytes(hash->DigestData().begin(), hash->DigestData().begin() + 3), FromHex("5B B7 FE"));

  recorder->seen.clear();
  Bytes data(40, 0);
  hash->ProcessBuffer(data.data(), 40, actScramble);
  // The data itself first (chained objects code before the hash), then one
  // digest per piece of 16, 16 and 8 bytes.
  ASSERT_EQ(recorder->seen.size(), 4u);
  EXPECT_EQ(recorder->seen[0].size(), 40u);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(recorder->seen[i].size(), 16u);
}

TEST(HashClassLevel, DigestOfTextRendersInTheFormat) {
  const THashClass& md4 = THash_MD4::Class;
  EXPECT_EQ(md4.DigestOfText("abc", nullptr, 1016), "a448017aaf21d8525fc10ae87aa6729d");
  const std::string raw = md4.DigestOfText("abc", nullptr, 1);
  EXPECT_EQ(Bytes(raw.begin(), raw.end()), FromHex("a448017aaf21d8525fc10ae87aa6729d"));
  EXPECT_THROW(md4.DigestOfText("abc", nullptr, 12345), EStringFormat);

  auto recorder = MakeRef<TXorProtection>();
  recorder->key = 0xFF;
  EXPECT_EQ(md4.DigestOfText("abc", recorder.get(), 1016), "5bb7fe8550de27ada03ef51785598d62");
  EXPECT_EQ(recorder->RefCount(), 1);  // the temporary instance let go of it
}

}  // namespace
}  // namespace ssaver
