#include "cipher/HashMD4.h"

#include <bit>
#include <cstring>

#include "platform/SecureWipe.h"

namespace ssaver {

// DigestArea hands out the chaining words as they lie in memory, which is
// the digest's byte order only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

namespace {

// MD4 of TestBlock.
constexpr std::uint8_t kSelfTestVector[16] = {
    0x52, 0xE1, 0xEF, 0xA1, 0x81, 0x79, 0x9E, 0x91, 0x83, 0xEC, 0xB6, 0x00, 0xA7, 0xA2, 0x5D, 0xCB,
};

THash* CreateMD4(TProtection* chain) {
  return new THash_MD4(chain);
}

inline std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// In each step x is the word computed last: the functions are written so
// that the operations on y and z need not wait for it.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return ((y ^ z) & x) ^ z;
}
// The majority as a sum of two parts with no bit in common: the step's
// additions then take the part that waits for x last.
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (y & z) + (x & (y ^ z));
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return x ^ (y ^ z);
}

}  // namespace

const THashClass THash_MD4::Class("THash_MD4", kDigestLength, kSelfTestVector, &CreateMD4);

THash_MD4::~THash_MD4() {
  SecureZero(chainWords_, sizeof chainWords_);
}

void THash_MD4::Start() {
  blockBuffer_.fill(0);
  chainWords_[0] = 0x67452301;
  chainWords_[1] = 0xEFCDAB89;
  chainWords_[2] = 0x98BADCFE;
  chainWords_[3] = 0x10325476;
  byteCount_ = 0;
  NotifyChain(true);
}

void THash_MD4::Feed(const void* data, std::int32_t length) {
  if (length <= 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  auto left = static_cast<std::size_t>(length);
  const std::size_t used = byteCount_ % kBlockLength;
  byteCount_ += left;
  if (used != 0) {
    const std::size_t room = kBlockLength - used;
    if (left < room) {
      std::memcpy(blockBuffer_.data() + used, bytes, left);
      return;
    }
    std::memcpy(blockBuffer_.data() + used, bytes, room);
    CompressBlock(blockBuffer_.data());
    bytes += room;
    left -= room;
  }
  // Whole blocks straight from the caller's data.
  const std::size_t blocks = left / kBlockLength;
  if (blocks > 0) {
    CompressBlocks(bytes, blocks);
    bytes += blocks * kBlockLength;
    left -= blocks * kBlockLength;
  }
  if (left > 0) std::memcpy(blockBuffer_.data(), bytes, left);
}

void THash_MD4::Finish() {
  const std::size_t used = byteCount_ % kBlockLength;
  blockBuffer_[used] = 0x80;
  std::memset(blockBuffer_.data() + used + 1, 0, kBlockLength - used - 1);
  if (used >= kBlockLength - 8) {
    CompressBlock(blockBuffer_.data());
    blockBuffer_.fill(0);
  }
  const std::uint64_t bitCount = byteCount_ << 3;
  for (int i = 0; i < 8; ++i) {
    blockBuffer_[kBlockLength - 8 + i] = static_cast<std::uint8_t>(bitCount >> (8 * i));
  }
  CompressBlock(blockBuffer_.data());
  blockBuffer_.fill(0);
  NotifyChain(false);
}

// The message word goes in before f, which waits for the last word.
#define MD4_STEP(f, a, b, c, d, x, s) a = std::rotl((a + (x)) + f(b, c, d), s)
#define MD4_ROUND1(k)                    \
  MD4_STEP(F, a, b, c, d, x[k], 3);      \
  MD4_STEP(F, d, a, b, c, x[k + 1], 7);  \
  MD4_STEP(F, c, d, a, b, x[k + 2], 11); \
  MD4_STEP(F, b, c, d, a, x[k + 3], 19)
#define MD4_ROUND2(k)                                \
  MD4_STEP(G, a, b, c, d, x[k] + 0x5A827999, 3);     \
  MD4_STEP(G, d, a, b, c, x[k + 4] + 0x5A827999, 5); \
  MD4_STEP(G, c, d, a, b, x[k + 8] + 0x5A827999, 9); \
  MD4_STEP(G, b, c, d, a, x[k + 12] + 0x5A827999, 13)
#define MD4_ROUND3(k)                                 \
  MD4_STEP(H, a, b, c, d, x[k] + 0x6ED9EBA1, 3);      \
  MD4_STEP(H, d, a, b, c, x[k + 8] + 0x6ED9EBA1, 9);  \
  MD4_STEP(H, c, d, a, b, x[k + 4] + 0x6ED9EBA1, 11); \
  MD4_STEP(H, b, c, d, a, x[k + 12] + 0x6ED9EBA1, 15)

void THash_MD4::CompressBlocks(const std::uint8_t* blocks, std::size_t count) {
  std::uint32_t a0 = chainWords_[0], b0 = chainWords_[1], c0 = chainWords_[2], d0 = chainWords_[3];
  for (; count > 0; --count, blocks += kBlockLength) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(blocks + 4 * i);
    std::uint32_t a = a0, b = b0, c = c0, d = d0;
    // Written out in full: the steps are the whole cost of the digest.
    MD4_ROUND1(0);
    MD4_ROUND1(4);
    MD4_ROUND1(8);
    MD4_ROUND1(12);
    MD4_ROUND2(0);
    MD4_ROUND2(1);
    MD4_ROUND2(2);
    MD4_ROUND2(3);
    MD4_ROUND3(0);
    MD4_ROUND3(2);
    MD4_ROUND3(1);
    MD4_ROUND3(3);
    a0 += a;
    b0 += b;
    c0 += c;
    d0 += d;
  }
  chainWords_[0] = a0;
  chainWords_[1] = b0;
  chainWords_[2] = c0;
  chainWords_[3] = d0;
}

#undef MD4_ROUND1
#undef MD4_ROUND2
#undef MD4_ROUND3
#undef MD4_STEP

}  // namespace ssaver
