// Byte helpers shared by the cipher and hash code.
#pragma once

#include <cstdint>

namespace ssaver {

// destination[i] = a[i] ^ b[i] for i in [0, count). The destination may be
// the same buffer as a or as b. A count of 0 or less does nothing.
void XorInto(const void* a, const void* b, std::int32_t count, void* destination) noexcept;

// 0 when the first count bytes are equal (or count <= 0); otherwise a[i] - b[i]
// at the first difference, bytes taken unsigned (-255 .. 255).
std::int32_t BytesDiffer(const void* a, const void* b, std::int32_t count) noexcept;

// The word with its four bytes in reverse order.
constexpr std::uint32_t SwapByteOrder(std::uint32_t word) noexcept {
  return __builtin_bswap32(word);
}

}  // namespace ssaver
