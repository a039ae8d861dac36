#include "cipher/BlowfishPrimitive.h"

#include "cipher/BlowfishTables.h"

namespace ssaver {

void BlowfishPrimitive::SetKey(const std::uint8_t* key, std::size_t length) const {
  std::uint32_t* s = s_;
  std::uint32_t* p = s + kSBoxWords;
  std::memcpy(s, kBlowfishInitialS, kSBoxWords * 4);
  std::memcpy(p, kBlowfishInitialP, kPWords * 4);

  // Key bytes cycle on across word boundaries, whatever the key's length.
  std::size_t next = 0;
  for (std::size_t i = 0; i < kPWords; ++i) {
    std::uint32_t word = 0;
    for (int j = 0; j < 4; ++j) {
      word = (word << 8) | key[next];
      next = next + 1 == length ? 0 : next + 1;
    }
    p[i] ^= word;
  }

  // Each encryption already uses the entries replaced before it.
  Block block;
  for (std::size_t i = 0; i < kPWords; i += 2) {
    block = Code<true>(s, p, block);
    p[i] = block.l;
    p[i + 1] = block.r;
  }
  for (std::size_t i = 0; i < kSBoxWords; i += 2) {
    block = Code<true>(s, p, block);
    s[i] = block.l;
    s[i + 1] = block.r;
  }
  SecureZero(&block, sizeof block);
}

}  // namespace ssaver
