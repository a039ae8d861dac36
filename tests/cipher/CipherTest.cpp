// Key setup of the cipher object: construction, Wipe, InitKey, ResetChain.
#include "cipher/Cipher.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cipher/Blowfish.h"
#include "cipher/HashMD4.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::Bytes;
using testing::FromHex;

// The spans are views of the cipher's live state, so a test that compares with an earlier value
// has to take a copy before the next call changes it.
Bytes Copy(std::span<const std::uint8_t> bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

// Format 1 returns the raw 16 digest bytes instead of hex text, and the null chain leaves them
// unscrambled, so the result can serve directly as a key.
Bytes MD4Of(const std::string& text) {
  const std::string digest = THash_MD4::Class.DigestOfText(text, nullptr, 1);
  return Bytes(digest.begin(), digest.end());
}

TEST(CipherSetup, NewCipherIsWipedAndRefusesToCode) {
  auto cipher = MakeRef<TCipher_Blowfish>();
  EXPECT_EQ(cipher->StateFlags(), 0u);
  EXPECT_EQ(cipher->Chaining(), chainCTS);
  EXPECT_EQ(Copy(cipher->InitVector()), Bytes(8, 0xFF));
  EXPECT_EQ(Copy(cipher->ChainRegister()), Bytes(8, 0xFF));
  EXPECT_EQ(Copy(cipher->ScratchBlock()), Bytes(8, 0));
  // The Blowfish key schedule is 18 subkeys and four tables of 256 entries, each a 32-bit word:
  // (18 + 1024) * 4 = 4168 bytes.
  EXPECT_EQ(Copy(cipher->KeySchedule()), Bytes(4168, 0));
  try {
    cipher->EncryptBuffer(nullptr, nullptr, 0);
    FAIL() << "an unkeyed cipher coded";
  } catch (const ECipherException& e) {
    EXPECT_EQ(e.FailureCode, 3);
    EXPECT_STREQ(e.what(), "TCipher_Blowfish is not initialized call Init() or InitKey() before.");
  }
}

TEST(CipherSetup, InitKeyKeysWithTheDigestAndEncryptsIt) {
  auto cipher = MakeRef<TCipher_Blowfish>();
  cipher->InitKey("TMarlowGap");
  EXPECT_TRUE(cipher->HasStateFlag(TCipher::kKeyFromPassword));
  EXPECT_TRUE(cipher->HasStateFlag(TCipher::kInitialized));

  const Bytes digest = MD4Of("TMarlowGap");
  auto reference = MakeRef<TCipher_Blowfish>();
  // All 16 digest bytes become the key, and the null vector leaves the choice of vector to Init;
  // InitKey without a vector has to match on both.
  reference->Init(digest.data(), 16, nullptr);
  EXPECT_EQ(Copy(cipher->KeySchedule()), Copy(reference->KeySchedule()));
  EXPECT_EQ(Copy(cipher->InitVector()), Copy(reference->InitVector()));
  // InitKey encrypts the digest after keying, which moves the register, so this holds only because
  // the chain is reset afterwards.
  EXPECT_EQ(Copy(cipher->ChainRegister()), Copy(reference->InitVector()));

  // The hash now holds the digest's encryption (in chainCTS from the initial
  // vector), and the scratch block the register that encryption reached.
  Bytes encrypted = digest;
  reference->EncryptBuffer(encrypted.data(), encrypted.data(), 16);
  THash& hash = cipher->PasswordHash();
  EXPECT_EQ(Bytes(hash.DigestData().begin(), hash.DigestData().begin() + 16), encrypted);
  // The reference was not reset, so its register still holds the value that the cipher's reset
  // moved to its scratch block.
  EXPECT_EQ(Copy(cipher->ScratchBlock()), Copy(reference->ChainRegister()));
}

TEST(CipherSetup, InitKeyInAMacModeLeavesThePlainDigest) {
  auto cipher = MakeRef<TCipher_Blowfish>();
  // The mode has to be set before InitKey, since the digest is treated according to the mode in
  // force during that call; in the default chainCTS it would end up encrypted.
  cipher->SetChaining(chainCBCMAC);
  cipher->InitKey("pw");
  THash& hash = cipher->PasswordHash();
  EXPECT_EQ(Bytes(hash.DigestData().begin(), hash.DigestData().begin() + 16), MD4Of("pw"));
}

TEST(CipherSetup, InitKeyIsRepeatableWhateverHappenedBetween) {
  auto cipher = MakeRef<TCipher_Blowfish>("first");
  const Bytes iv = Copy(cipher->InitVector()), schedule = Copy(cipher->KeySchedule());
  // 37 bytes are four whole blocks and 5 bytes over, so the register has moved and a partial block
  // has been coded before the cipher is keyed again.
  Bytes data(37, 1);
  cipher->EncryptBuffer(data.data(), data.data(), 37);
  cipher->InitKey("other");
  cipher->InitKey("first");
  EXPECT_EQ(Copy(cipher->InitVector()), iv);
  EXPECT_EQ(Copy(cipher->ChainRegister()), iv);
  EXPECT_EQ(Copy(cipher->KeySchedule()), schedule);

  // The empty password is a password too: the digest of empty input.
  cipher->InitKey("");
  EXPECT_TRUE(cipher->HasStateFlag(TCipher::kInitialized));
  const Bytes emptyDigest = MD4Of("");
  auto reference = MakeRef<TCipher_Blowfish>();
  reference->Init(emptyDigest.data(), 16, nullptr);
  EXPECT_EQ(Copy(cipher->KeySchedule()), Copy(reference->KeySchedule()));
}

TEST(CipherSetup, InitKeyWithAVectorTakesItAsItIs) {
  auto cipher = MakeRef<TCipher_Blowfish>();
  // Eight bytes fill exactly one block. Encrypting the digest starts from this vector and moves
  // the register, yet the register must be back at it when InitKey returns.
  const Bytes vector = FromHex("F0E1D2C3B4A59687");
  cipher->InitKey("pw", vector.data());
  EXPECT_EQ(Copy(cipher->InitVector()), vector);
  EXPECT_EQ(Copy(cipher->ChainRegister()), vector);
}

TEST(CipherSetup, ResetChainKeepsTheReachedValueInTheScratchBlock) {
  auto cipher = MakeRef<TCipher_Blowfish>("pw");
  // After InitKey the scratch block already holds the register value that encrypting the digest
  // reached, so a reset that copied the register regardless would overwrite it with the initial
  // vector.
  const Bytes scratch = Copy(cipher->ScratchBlock());
  cipher->ResetChain();  // already at the initial vector: nothing moves
  EXPECT_EQ(Copy(cipher->ScratchBlock()), scratch);

  Bytes data(8, 3);
  cipher->EncryptBuffer(data.data(), data.data(), 8);
  const Bytes reached = Copy(cipher->ChainRegister());
  cipher->ResetChain();
  EXPECT_EQ(Copy(cipher->ScratchBlock()), reached);
  EXPECT_EQ(Copy(cipher->ChainRegister()), Copy(cipher->InitVector()));
}

TEST(CipherSetup, WipeForgetsTheKey) {
  auto cipher = MakeRef<TCipher_Blowfish>("pw");
  cipher->Wipe();
  // Zero means that both kInitialized and kKeyFromPassword are gone, so the coding call at the end
  // throws just as it does on a newly made cipher.
  EXPECT_EQ(cipher->StateFlags(), 0u);
  EXPECT_EQ(Copy(cipher->InitVector()), Bytes(8, 0xFF));
  EXPECT_EQ(Copy(cipher->KeySchedule()), Bytes(4168, 0));
  EXPECT_THROW(cipher->DecryptText("abc"), ECipherException);
}

// A cipher whose Init keys nothing never becomes initialised: InitKey fails
// when it encrypts the digest.
class TNoInitCipher : public TCipher {
 public:
  static const TCipherClass Class;
  TNoInitCipher() : TCipher(&Class, nullptr) {}
};
const TCipherClass TNoInitCipher::Class("TNoInitCipher", 8, 56, 16, TestBlock.data(), nullptr);

TEST(CipherSetup, InitKeyFailsWhenInitKeysNothing) {
  auto cipher = MakeRef<TNoInitCipher>();
  try {
    cipher->InitKey("pw");
    FAIL() << "InitKey succeeded";
  } catch (const ECipherException& e) {
    EXPECT_EQ(e.FailureCode, 3);
    EXPECT_STREQ(e.what(), "TNoInitCipher is not initialized call Init() or InitKey() before.");
  }
}

// A hash with a digest longer than the largest key: only the first MaxKeySize
// bytes key the cipher, but the whole digest is encrypted.
class TWideHash : public THash {
 public:
  static const THashClass Class;
  HashClassRef ClassRef() const noexcept override { return &Class; }
  // Fills the digest with a fixed pattern whatever the password is; the values run from 1 to 63 *
  // 3 + 1 = 190 and so fit a byte without wrapping.
  void Start() override {
    for (int i = 0; i < 64; ++i) digest_[i] = static_cast<std::uint8_t>(i * 3 + 1);
    NotifyChain(true);
  }
  std::span<std::uint8_t> DigestArea() override { return digest_; }

 private:
  std::uint8_t digest_[64] = {};
};
const THashClass TWideHash::Class("TWideHash", 64, TestBlock.data(),
                                  [](TProtection* chain) -> THash* {
                                    auto* hash = new TWideHash;
                                    hash->SetChain(chain);
                                    return hash;
                                  });

TEST(CipherSetup, WideDigestKeysWithItsFirstBytesAndIsEncryptedWhole) {
  auto cipher = MakeRef<TCipher_Blowfish>();
  // Must precede InitKey: the hash object is created once, from the class set at that time, and
  // then kept.
  cipher->SetPasswordHashClass(&TWideHash::Class);
  cipher->InitKey("ignored");

  Bytes digest(64);
  for (int i = 0; i < 64; ++i) digest[i] = static_cast<std::uint8_t>(i * 3 + 1);
  auto reference = MakeRef<TCipher_Blowfish>();
  // Blowfish takes at most 56 key bytes, so the last 8 of the 64 have no part in the schedule,
  // though they are encrypted below as the last of eight blocks.
  reference->Init(digest.data(), 56, nullptr);
  EXPECT_EQ(Copy(cipher->KeySchedule()), Copy(reference->KeySchedule()));
  reference->EncryptBuffer(digest.data(), digest.data(), 64);
  THash& hash = cipher->PasswordHash();
  EXPECT_EQ(Bytes(hash.DigestData().begin(), hash.DigestData().begin() + 64), digest);

  // Once the hash exists, another class has no effect.
  cipher->SetPasswordHashClass(&THash_MD4::Class);
  EXPECT_EQ(&cipher->PasswordHash(), &hash);
}

TEST(CipherClassLevel, CreateKeysFromThePassword) {
  Ref<TCipher> made = TCipher_Blowfish::Class.Create("pw");
  auto direct = MakeRef<TCipher_Blowfish>("pw");
  EXPECT_STREQ(made->ClassName(), "TCipher_Blowfish");
  EXPECT_EQ(Copy(made->KeySchedule()), Copy(direct->KeySchedule()));
  EXPECT_EQ(Copy(made->InitVector()), Copy(direct->InitVector()));

  EXPECT_THROW(TCipher::Class.Create(), Exception);
  std::int32_t block = -1, maxKey = -1, schedule = -1;
  TCipher::Class.DescribeSizes(block, maxKey, schedule);
  EXPECT_EQ(block + maxKey + schedule, 0);
  // The tests above that compare with MD4Of depend on this default, as they never choose a hash
  // class.
  EXPECT_EQ(DefaultPasswordHashClass, &THash_MD4::Class);
}

}  // namespace
}  // namespace ssaver
