// THash_MD4: the MD4 message digest of RFC 1320 as a hash object.
//
// Beyond the RFC it defines what happens when bytes are fed after Finish
// without a new Start, which the keystream coding of THash relies on: the
// new bytes go into a zeroed block buffer at ByteCount mod 64, compression
// continues from the digest, and the next Finish pads at the new count and
// writes the total count since Start. The count has 64 bits, so the length
// field is the RFC's for inputs of every size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cipher/Hash.h"

namespace ssaver {

class THash_MD4 : public THash {
 public:
  static const THashClass Class;
  static constexpr std::int32_t kDigestLength = 16;
  static constexpr std::int32_t kBlockLength = 64;

  explicit THash_MD4(TProtection* chain = nullptr) : THash(chain) {}

  HashClassRef ClassRef() const noexcept override { return &Class; }

  void Start() override;
  void Feed(const void* data, std::int32_t length) override;
  void Finish() override;
  // The chaining words A, B, C, D, each little-endian: after Finish, the digest.
  std::span<std::uint8_t> DigestArea() override {
    return {reinterpret_cast<std::uint8_t*>(chainWords_), sizeof chainWords_};
  }

  // Bytes fed since the last Start.
  std::uint64_t ByteCount() const noexcept { return byteCount_; }
  std::span<const std::uint8_t, kBlockLength> BlockBuffer() const noexcept { return blockBuffer_; }

 protected:
  ~THash_MD4() override;

  // One MD4 compression of the 64 bytes at block into the chaining words.
  void CompressBlock(const std::uint8_t* block) { CompressBlocks(block, 1); }

 private:
  // count blocks in a row, with the chaining words kept in registers.
  void CompressBlocks(const std::uint8_t* blocks, std::size_t count);

  std::uint64_t byteCount_ = 0;
  std::array<std::uint8_t, kBlockLength> blockBuffer_{};
  std::uint32_t chainWords_[4] = {};
};

}  // namespace ssaver
