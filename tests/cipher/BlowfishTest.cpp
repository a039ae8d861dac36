/*
 * Checks the Blowfish cipher object against known answers and against its own single-block coding.
 * The fixture holds one cipher, which a test must key through Init before it codes blocks or
 * buffers. Keys are compared through the key schedule, which shows differences without encrypting
 * anything. StrictKeySize is shared state outside the cipher and decides whether a long key is cut
 * or refused.
 */
#include "cipher/Blowfish.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cipher/BlowfishTables.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::ToHex;

class BlowfishTest : public ::testing::Test {
 protected:
  // The null vector makes Init derive the starting vector from the key.
  void Key(const Bytes& key) {
    cipher->Init(key.data(), static_cast<std::int32_t>(key.size()), nullptr);
  }
  // The block is taken by value, so the caller's bytes stay as they were; it must hold at least
  // the eight bytes of one block.
  Bytes Encrypt(Bytes block) {
    cipher->EncryptBlock(block.data());
    return block;
  }
  // Returns a copy, so the schedule of one key can still be compared after the cipher is keyed
  // again.
  Bytes Schedule() const {
    return Bytes(cipher->KeySchedule().begin(), cipher->KeySchedule().end());
  }

  Ref<TCipher_Blowfish> cipher = MakeRef<TCipher_Blowfish>();
};

// The words are the hexadecimal digits of pi after the point. Checking the ends of the tables
// catches one that is shifted or cut short.
TEST(BlowfishTables, AreTheDigitsOfPi) {
  EXPECT_EQ(kBlowfishInitialP[0], 0x243F6A88u);
  EXPECT_EQ(kBlowfishInitialP[1], 0x85A308D3u);
  EXPECT_EQ(kBlowfishInitialP[17], 0x8979FB1Bu);
  EXPECT_EQ(kBlowfishInitialS[0][0], 0xD1310BA6u);
  EXPECT_EQ(kBlowfishInitialS[0][255], 0x6E85076Au);
  EXPECT_EQ(kBlowfishInitialS[1][0], 0x4B7A70E9u);
  EXPECT_EQ(kBlowfishInitialS[3][255], 0x3AC372E6u);
}

struct KnownAnswer {
  const char* key;
  const char* plain;
  const char* cipher;
};

TEST_F(BlowfishTest, PublishedVectors) {
  const KnownAnswer cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
  };
  for (const KnownAnswer& c : cases) {
    // The same object is keyed anew for each case, so anything left from the previous key would
    // spoil the answer.
    Key(FromHex(c.key));
    const Bytes encrypted = Encrypt(FromHex(c.plain));
    EXPECT_EQ(encrypted, FromHex(c.cipher)) << c.key;
    Bytes back = encrypted;
    cipher->DecryptBlock(back.data());
    EXPECT_EQ(back, FromHex(c.plain)) << c.key;
  }
}

// Key bytes run on across word boundaries: "abc" keys exactly as "abcabcabcabc",
// which a rule restarting the key at each word would not give.
TEST_F(BlowfishTest, KeyBytesAreUsedCyclically) {
  Key(testing::AsBytes("abc"));
  const Bytes shortKey = Schedule();
  Key(testing::AsBytes("abcabcabcabc"));
  EXPECT_EQ(Schedule(), shortKey);
  // Repeated, this key gives "abcaabca" where "abc" gives "abcabcab"; they part at the fifth byte,
  // so the schedules must differ.
  Key(testing::AsBytes("abca"));
  EXPECT_NE(Schedule(), shortKey);
}

TEST_F(BlowfishTest, DecryptUndoesEncryptForEveryKeyLength) {
  Bytes key(56);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 29 + 1);
  const Bytes plain = FromHex("0011223344556677");
  // Each length uses a longer prefix of the same buffer, up to the full 56 bytes.
  for (std::int32_t length = 1; length <= 56; ++length) {
    cipher->Init(key.data(), length, nullptr);
    Bytes block = Encrypt(plain);
    EXPECT_NE(block, plain);
    cipher->DecryptBlock(block.data());
    EXPECT_EQ(block, plain) << length;
  }
}

TEST_F(BlowfishTest, ChainingStartsFromTheEncryptedDefaultOrTheGivenVector) {
  Key(FromHex("0123456789ABCDEF"));
  // The default vector is eight 0xFF bytes encrypted under the key, and the chain register starts
  // out equal to it.
  const Bytes expected = Encrypt(Bytes(8, 0xFF));
  EXPECT_EQ(Bytes(cipher->InitVector().begin(), cipher->InitVector().end()), expected);
  EXPECT_EQ(Bytes(cipher->ChainRegister().begin(), cipher->ChainRegister().end()), expected);

  const Bytes vector = FromHex("0102030405060708");
  const Bytes key = FromHex("0123456789ABCDEF");
  // A given vector is used as it stands, without being encrypted first.
  cipher->Init(key.data(), 8, vector.data());
  EXPECT_EQ(Bytes(cipher->InitVector().begin(), cipher->InitVector().end()), vector);
  EXPECT_EQ(Bytes(cipher->ChainRegister().begin(), cipher->ChainRegister().end()), vector);
}

class BlowfishKeyLengthTest : public BlowfishTest {
 protected:
  // The flag outlives the test, so it is put back here even when an assertion ends the body early.
  void TearDown() override { StrictKeySize = false; }
};

TEST_F(BlowfishKeyLengthTest, LongKeyIsCutOrRefusedWhenStrict) {
  Bytes key(57);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i + 1);
  // The first 56 bytes alone give the reference schedule; the 57th must then make no difference.
  Key(Bytes(key.begin(), key.begin() + 56));
  const Bytes cut = Schedule();
  Key(key);
  EXPECT_EQ(Schedule(), cut);

  StrictKeySize = true;
  try {
    Key(key);
    FAIL() << "a 57-byte key was accepted";
  } catch (const ECipherException& e) {
    EXPECT_EQ(e.FailureCode, 2);
    EXPECT_STREQ(e.what(),
                 "Length from Encryptionkey is invalid.\r\n"
                 "Keysize for TCipher_Blowfish must be to 0-56 bytes");
  }
  // The cipher was keyed before the refusal, so this shows that the old schedule is wiped and does
  // not stay in force.
  EXPECT_EQ(cipher->StateFlags(), 0u);
  EXPECT_EQ(Schedule(), Bytes(TCipher_Blowfish::kScheduleSize, 0));
}

// Blowfish has no schedule for an empty key: refused, and the object left wiped.
TEST_F(BlowfishKeyLengthTest, EmptyOrNegativeKeyIsRefused) {
  for (std::int32_t length : {0, -3}) {
    // A valid key comes first so that there is a schedule to wipe. StrictKeySize is off here, so
    // these lengths are refused even when long keys are merely cut.
    Key(FromHex("0123456789ABCDEF"));
    try {
      cipher->Init("x", length, nullptr);
      FAIL() << "a key of length " << length << " was accepted";
    } catch (const ECipherException& e) {
      EXPECT_EQ(e.FailureCode, 2);
      EXPECT_STREQ(e.what(),
                   "Length from Encryptionkey is invalid.\r\n"
                   "Keysize for TCipher_Blowfish must be to 1-56 bytes");
    }
    EXPECT_FALSE(cipher->HasStateFlag(TCipher::kInitialized));
    EXPECT_EQ(Schedule(), Bytes(TCipher_Blowfish::kScheduleSize, 0));
  }
}

// Several blocks at once (the ECB path) agree with one block at a time.
TEST_F(BlowfishTest, BlocksInFlightAgreeWithSingleBlocks) {
  Key(testing::AsBytes("batch key"));
  // Nine blocks leave one over whether they are coded in twos, fours or eights, so the remainder
  // is tested too.
  Bytes data(9 * 8);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
  Bytes single = data;
  // ECB blocks do not depend on each other, so coding them one by one gives the reference for the
  // batch.
  for (std::size_t i = 0; i < single.size(); i += 8) cipher->EncryptBlock(single.data() + i);
  cipher->SetChaining(chainECB);
  Bytes batch = data;
  cipher->EncryptBuffer(batch.data(), batch.data(), static_cast<std::int32_t>(batch.size()));
  EXPECT_EQ(batch, single);
  cipher->DecryptBuffer(batch.data(), batch.data(), static_cast<std::int32_t>(batch.size()));
  EXPECT_EQ(batch, data);
}

// The class's self-test value is TestBlock encrypted block by block under
// TestBlock as the key.
TEST_F(BlowfishTest, SelfTestVectorIsTheTestBlockEncryptedUnderItself) {
  cipher->Init(TestBlock.data(), 32, nullptr);
  cipher->SetChaining(chainECB);
  // The data is a copy because it is encrypted in place: 32 bytes, four blocks.
  Bytes data(TestBlock.begin(), TestBlock.end());
  cipher->EncryptBuffer(data.data(), data.data(), 32);
  EXPECT_EQ(ToHex(data), ToHex(TCipher_Blowfish::Class.SelfTestVector(), 32));
}

}  // namespace
}  // namespace ssaver
