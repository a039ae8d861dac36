// Our MD4 and Blowfish against an independent implementation (libcrypto's).
#include <gtest/gtest.h>
#include <openssl/blowfish.h>
#include <openssl/md4.h>

#include <random>

#include "cipher/Blowfish.h"
#include "cipher/HashMD4.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::Bytes;

// Takes the low eight bits of one generator call per byte. The generator is passed by reference,
// so each call moves its sequence on: with the fixed seeds below the data repeats from run to run,
// but adding or reordering a draw changes all that follow.
Bytes RandomBytes(std::mt19937& random, std::size_t size) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

Bytes ReferenceMD4(const Bytes& data) {
  Bytes digest(MD4_DIGEST_LENGTH);
  MD4(data.data(), data.size(), digest.data());
  return digest;
}

// Its block functions take host-order words: the big-endian halves are ours to make.
Bytes ReferenceEncryptBlock(const BF_KEY& key, const std::uint8_t* block) {
  BF_LONG words[2];
  for (int i = 0; i < 2; ++i) {
    // Bytes 01 02 03 04 become 0x01020304. The casts come before the shifts because a plain byte
    // would be promoted to signed int, where 0x80 << 24 reaches the sign bit.
    words[i] = static_cast<BF_LONG>(block[4 * i]) << 24 |
               static_cast<BF_LONG>(block[4 * i + 1]) << 16 |
               static_cast<BF_LONG>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  }
  // Encrypts in place: words holds the ciphertext halves afterwards.
  BF_encrypt(words, &key);
  Bytes out(8);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 4; ++j)
      out[4 * i + j] = static_cast<std::uint8_t>(words[i] >> (24 - 8 * j));
  }
  return out;
}

// Sizes sit around MD4's 64-byte block. 55 bytes plus the 0x80 marker and the 8-byte length fill
// one block exactly, while 56 spill the padding into a second. One hash object serves all sizes,
// so Start must clear what the previous round left.
TEST(ReferenceMD4, AgreesOnRandomInputsOfManySizes) {
  std::mt19937 random(4);
  auto hash = MakeRef<THash_MD4>();
  for (std::size_t size :
       {0, 1, 3, 55, 56, 63, 64, 65, 100, 1000, 4095, 4096, 4097, 65536, 100003}) {
    const Bytes data = RandomBytes(random, size);
    hash->Start();
    // Uneven pieces, so the buffered and the direct paths both run.
    for (std::size_t at = 0; at < size;) {
      // A draw may be 0, so empty feeds are exercised too; the last piece is cut to what remains.
      // For size 0 the loop never runs and Finish follows Start directly.
      const std::size_t n = std::min<std::size_t>(size - at, random() % 200);
      hash->Feed(data.data() + at, static_cast<std::int32_t>(n));
      at += n;
    }
    hash->Finish();
    EXPECT_EQ(Bytes(hash->DigestData().begin(), hash->DigestData().begin() + 16),
              ReferenceMD4(data))
        << size;
  }
  // Checks the stored self-test vector itself: libcrypto's digest of TestBlock must equal it,
  // without running our hash.
  const Bytes testBlock(TestBlock.begin(), TestBlock.end());
  EXPECT_EQ(ReferenceMD4(testBlock),
            Bytes(THash_MD4::Class.SelfTestVector(), THash_MD4::Class.SelfTestVector() + 16));
}

// GoogleTest builds a new fixture for each test, so each starts with a fresh cipher and the
// generator at seed 6, whatever ran before.
class ReferenceBlowfish : public ::testing::Test {
 protected:
  std::mt19937 random{6};
  Ref<TCipher_Blowfish> cipher = MakeRef<TCipher_Blowfish>();
};

TEST_F(ReferenceBlowfish, AgreesOnBlocksForEveryKeyLength) {
  // 56 bytes (448 bits) is Blowfish's longest key. The same cipher object is keyed again each
  // time, so nothing of the previous key may survive Init.
  for (int length = 1; length <= 56; ++length) {
    const Bytes key = RandomBytes(random, static_cast<std::size_t>(length));
    BF_KEY reference;
    BF_set_key(&reference, length, key.data());
    cipher->Init(key.data(), length, nullptr);
    for (int i = 0; i < 4; ++i) {
      const Bytes plain = RandomBytes(random, 8);
      Bytes ours = plain;
      cipher->EncryptBlock(ours.data());
      ASSERT_EQ(ours, ReferenceEncryptBlock(reference, plain.data())) << "key length " << length;
      Bytes back(8);
      // This libcrypto call takes bytes rather than words, so getting the plain text back also
      // confirms the byte order built by hand in ReferenceEncryptBlock.
      BF_ecb_encrypt(ours.data(), back.data(), &reference, BF_DECRYPT);
      ASSERT_EQ(back, plain) << "key length " << length;
    }
  }
}

TEST_F(ReferenceBlowfish, EcbAndCbcWholeBlocksAgree) {
  const Bytes key = RandomBytes(random, 16);
  const Bytes plain = RandomBytes(random, 8 * 37);
  BF_KEY reference;
  BF_set_key(&reference, 16, key.data());

  Bytes ecb(plain.size());
  // BF_ecb_encrypt handles a single 8-byte block per call, hence the loop; the 296 bytes divide
  // into 37 blocks with no tail.
  for (std::size_t i = 0; i < plain.size(); i += 8) {
    BF_ecb_encrypt(plain.data() + i, ecb.data() + i, &reference, BF_ENCRYPT);
  }
  cipher->Init(key.data(), 16, nullptr);
  cipher->SetChaining(chainECB);
  Bytes ours = plain;
  cipher->EncryptBuffer(ours.data(), ours.data(), static_cast<std::int32_t>(ours.size()));
  EXPECT_EQ(ours, ecb);

  const Bytes vector = RandomBytes(random, 8);
  // BF_cbc_encrypt overwrites the vector it is given, so it gets a copy and the original stays
  // intact for our Init.
  Bytes referenceVector = vector;
  Bytes cbc(plain.size());
  BF_cbc_encrypt(plain.data(), cbc.data(), static_cast<long>(plain.size()), &reference,
                 referenceVector.data(), BF_ENCRYPT);
  cipher->Init(key.data(), 16, vector.data());
  cipher->SetChaining(chainCBC);
  ours = plain;
  cipher->EncryptBuffer(ours.data(), ours.data(), static_cast<std::int32_t>(ours.size()));
  EXPECT_EQ(ours, cbc);
  // Encrypting moved the chain on; decryption has to start from the same vector as the first block
  // did.
  cipher->ResetChain();
  cipher->DecryptBuffer(ours.data(), ours.data(), static_cast<std::int32_t>(ours.size()));
  EXPECT_EQ(ours, plain);
}

// chainCTS as the archive stores it, modelled on the reference's block
// function: C = E(P xor R), R = R xor C; a tail is xored with E(R).
TEST_F(ReferenceBlowfish, CtsFromAPasswordAgreesWithAModel) {
  const std::string password = "TMarlowGap";
  const Bytes digest = ReferenceMD4(testing::AsBytes(password));
  BF_KEY reference;
  BF_set_key(&reference, 16, digest.data());
  Bytes r = ReferenceEncryptBlock(reference, Bytes(8, 0xFF).data());

  // 4805 bytes: 600 whole blocks, then a tail of 5 to reach the partial-block path.
  const Bytes plain = RandomBytes(random, 8 * 600 + 5);
  Bytes expected(plain.size());
  std::size_t i = 0;
  for (; i + 8 <= plain.size(); i += 8) {
    Bytes block(8);
    for (int j = 0; j < 8; ++j) block[j] = plain[i + j] ^ r[j];
    const Bytes c = ReferenceEncryptBlock(reference, block.data());
    for (int j = 0; j < 8; ++j) {
      expected[i + j] = c[j];
      r[j] ^= c[j];
    }
  }
  // Here i is 4800 and r has taken in every ciphertext block. Only the first 5 bytes of the stream
  // are used.
  const Bytes stream = ReferenceEncryptBlock(reference, r.data());
  for (std::size_t j = 0; i + j < plain.size(); ++j) expected[i + j] = plain[i + j] ^ stream[j];

  // No SetChaining call here, so the comparison also depends on the chaining the cipher starts
  // with. The second InitKey below puts the chain back to its start before decrypting.
  cipher->InitKey(password);
  Bytes ours = plain;
  cipher->EncryptBuffer(ours.data(), ours.data(), static_cast<std::int32_t>(ours.size()));
  EXPECT_EQ(ours, expected);
  cipher->InitKey(password);
  cipher->DecryptBuffer(ours.data(), ours.data(), static_cast<std::int32_t>(ours.size()));
  EXPECT_EQ(ours, plain);
}

}  // namespace
}  // namespace ssaver
