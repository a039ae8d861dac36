#include "archive/EntryEncryption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/PLConst.h"
#include "archive/PLExcept.h"
#include "cipher/Blowfish.h"
#include "tests/support/Bytes.h"
#include "tests/support/Failures.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;

const std::string kPassword = "correct horse";

// The stored bytes as the format lays them out, built from single Blowfish
// blocks: the body in chainCTS (C = E(P xor R), R ^= C; a tail xor E(R)), then
// the marker xor the first 4 bytes of E(InitVector), both from InitVector.
std::string FormatReference(const std::string& password, const std::string& plain) {
  Ref<TCipher_Blowfish> cipher = MakeRef<TCipher_Blowfish>();
  cipher->InitKey(password);
  const std::span<const std::uint8_t> iv = cipher->InitVector();
  std::string r(iv.begin(), iv.end());
  std::string stored;
  std::size_t i = 0;
  for (; i + 8 <= plain.size(); i += 8) {
    std::string block = plain.substr(i, 8);
    for (int k = 0; k < 8; ++k) block[k] ^= r[k];
    cipher->EncryptBlock(block.data());
    for (int k = 0; k < 8; ++k) r[k] ^= block[k];
    stored += block;
  }
  cipher->EncryptBlock(r.data());
  for (; i < plain.size(); ++i) stored += static_cast<char>(plain[i] ^ r[i % 8]);
  std::string keyStream(iv.begin(), iv.end());
  cipher->EncryptBlock(keyStream.data());
  for (int k = 0; k < 4; ++k) stored += static_cast<char>("PLOK"[k] ^ keyStream[k]);
  return stored;
}

class EntryEncryptionTest : public ::testing::TestWithParam<std::size_t> {};

// Body lengths: the marker alone, whole blocks and not, across 4096 bytes.
INSTANTIATE_TEST_SUITE_P(BodyLengths, EntryEncryptionTest,
                         ::testing::Values(0, 3, 8, 13, 16, 4096, 4101, 8200),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_P(EntryEncryptionTest, StoredBytesFollowTheFormatAndDecryptBack) {
  const std::string plain = Pattern(GetParam());
  const std::string stored = TextOf(EncryptEntry(kPassword, BytesOf(plain)));
  ASSERT_EQ(stored.size(), plain.size() + 4);
  EXPECT_TRUE(stored == FormatReference(kPassword, plain));

  // Two copies decrypt alike: nothing carries over from one call to the next.
  for (int copy = 0; copy < 2; ++copy) {
    EXPECT_TRUE(TextOf(DecryptEntry(kPassword, BytesOf(stored))) == plain);
  }
}

TEST_P(EntryEncryptionTest, BodyDecryptsAsOneBufferCallFromTheFreshKey) {
  // The stored bytes are laid out by hand here, so that a writer fault
  // cannot hide a reader fault.
  const std::string stored = FormatReference(kPassword, Pattern(GetParam()));
  const std::string body = stored.substr(0, stored.size() - 4);
  Ref<TCipher_Blowfish> cipher = MakeRef<TCipher_Blowfish>();
  cipher->InitKey(kPassword);
  std::string expected(body.size(), '\0');
  cipher->DecryptBuffer(body.data(), expected.data(), static_cast<std::int32_t>(body.size()));

  EXPECT_TRUE(TextOf(DecryptEntry(kPassword, BytesOf(stored))) == expected);
}

TEST_P(EntryEncryptionTest, WrongPasswordIsRefused) {
  const std::string stored = TextOf(EncryptEntry(kPassword, BytesOf(Pattern(GetParam()))));
  for (const std::string wrong : {"correct horsE", "correct horse ", "x"}) {
    EXPECT_EQ(MessageOf([&] { DecryptEntry(wrong, BytesOf(stored)); }), kIncorrectPassword)
        << wrong;
  }
}

TEST_P(EntryEncryptionTest, EmptyPasswordGivesTheStoredBytes) {
  const std::string stored = TextOf(EncryptEntry(kPassword, BytesOf(Pattern(GetParam()))));
  EXPECT_TRUE(TextOf(DecryptEntry("", BytesOf(stored))) == stored);
}

TEST(EntryEncryption, StoredBytesTooShortForTheMarker) {
  for (const std::string& stored : {std::string(), std::string("P"), std::string("PLO")}) {
    EXPECT_EQ(MessageOf([&] { DecryptEntry(kPassword, BytesOf(stored)); }), kIncorrectPassword);
    // The empty password keeps its rule even here.
    EXPECT_TRUE(TextOf(DecryptEntry("", BytesOf(stored))) == stored);
  }
}

TEST(EntryEncryption, EmptyPasswordIsNotUsedToEncrypt) {
  // No reader could decrypt the entry: the empty password leaves entries as stored.
  EXPECT_EQ(MessageOf([] { EncryptEntry("", BytesOf("abc")); }), kEmptyEntryPassword);
}

TEST(EntryEncryption, PasswordBytesAreTakenAsTheyAre) {
  const std::string plain = Pattern(20);
  const std::string binary("\x00\xFF\r\n", 4);
  const std::vector<std::byte> stored = EncryptEntry(binary, BytesOf(plain));
  EXPECT_THROW(DecryptEntry(binary.substr(0, 3), stored), EPLIncorrectPassword);
  EXPECT_TRUE(TextOf(DecryptEntry(binary, stored)) == plain);
}

}  // namespace
}  // namespace ssaver
