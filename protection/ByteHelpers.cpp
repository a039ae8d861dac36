#include "protection/ByteHelpers.h"

#include <cstring>

namespace ssaver {

void XorInto(const void* a, const void* b, std::int32_t count, void* destination) noexcept {
  if (count <= 0) return;
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  auto* out = static_cast<unsigned char*>(destination);
  std::size_t i = 0;
  const auto n = static_cast<std::size_t>(count);
  // Word-wise through memcpy: no alignment assumption, and every word is read
  // in full before it is written, so an output equal to an input is fine.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, pa + i, 8);
    std::memcpy(&y, pb + i, 8);
    x ^= y;
    std::memcpy(out + i, &x, 8);
  }
  for (; i < n; ++i) out[i] = static_cast<unsigned char>(pa[i] ^ pb[i]);
}

std::int32_t BytesDiffer(const void* a, const void* b, std::int32_t count) noexcept {
  if (count <= 0) return 0;
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  for (std::int32_t i = 0; i < count; ++i) {
    if (pa[i] != pb[i]) return static_cast<std::int32_t>(pa[i]) - static_cast<std::int32_t>(pb[i]);
  }
  return 0;
}

}  // namespace ssaver
