/*
 * Checks three byte helpers against independently worked values: one combines two buffers by
 * exclusive or, one compares two buffers, and one reverses the bytes of a 32-bit word.
 */
#include "protection/ByteHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace ssaver {
namespace {

TEST(XorInto, EveryCountAndAliasing) {
  // Starts with the empty call and runs through lengths that are not multiples of 4 or 8, where
  // code working in whole words has bytes left over.
  for (std::int32_t count = 0; count <= 19; ++count) {
    SCOPED_TRACE(count);
    std::array<unsigned char, 24> a{}, b{}, expected{};
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<unsigned char>(i * 37 + 1);
      b[i] = static_cast<unsigned char>(i * 91 + 200);
      // Bytes past the count keep the filler 0xEE, so a write beyond the requested length shows as
      // a mismatch.
      expected[i] = i < static_cast<std::size_t>(count) ? a[i] ^ b[i] : 0xEE;
    }
    std::array<unsigned char, 24> out;
    out.fill(0xEE);
    XorInto(a.data(), b.data(), count, out.data());
    EXPECT_EQ(out, expected);

    // The destination may be either source.
    auto intoA = a;
    XorInto(intoA.data(), b.data(), count, intoA.data());
    auto intoB = b;
    XorInto(a.data(), intoB.data(), count, intoB.data());
    for (std::size_t i = 0; i < a.size(); ++i) {
      const bool coded = i < static_cast<std::size_t>(count);
      EXPECT_EQ(intoA[i], coded ? expected[i] : a[i]);
      EXPECT_EQ(intoB[i], coded ? expected[i] : b[i]);
    }
  }
}

// The result is the first differing pair subtracted as unsigned bytes: 0x01 against 0xFF gives 1 -
// 255 = -254. The last pair differs only at index 3, outside its count of 3, so it gives 0.
TEST(BytesDiffer, FirstDifferenceAsUnsignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    std::int32_t count;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"abc", "abc", 3, 0},     {"abc", "xyz", 0, 0},         {"\x01", "\xFF", 1, -254},
      {"\xFF", "\x01", 1, 254}, {"ab\x80z", "ab\x7Fy", 4, 1}, {"abcX", "abcY", 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytesDiffer(c.a, c.b, c.count), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(SwapByteOrder, ReversesAndRestores) {
  const unsigned char bytes[4] = {0x11, 0x22, 0x33, 0x44};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  const std::uint32_t swapped = SwapByteOrder(word);
  unsigned char out[4];
  std::memcpy(out, &swapped, 4);
  EXPECT_EQ(out[0], 0x44);
  EXPECT_EQ(out[1], 0x33);
  EXPECT_EQ(out[2], 0x22);
  EXPECT_EQ(out[3], 0x11);
  EXPECT_EQ(SwapByteOrder(swapped), word);
}

}  // namespace
}  // namespace ssaver
