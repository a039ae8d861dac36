#include "toolkit/PixelPacking.h"

#include <gtest/gtest.h>

#include <vector>

namespace ssaver {
namespace {

// Each layout a window's 32-bit pixels come in, packed as the rule says:
// rows shorter than one step of the shuffle, around its steps and long,
// each pixel its own colour, and nothing written past the row.
TEST(PixelPacking, PacksEachChannelAtItsShiftForEveryLayoutAndLength) {
  const TPixelPacking layouts[] = {
      {16, 8, 0, 0},            // X's usual 24-bit visual
      {16, 8, 0, 0xFF000000u},  // with alpha
      {0, 8, 16, 0},            // red lowest
      {24, 16, 8, 0xFFu},       // alpha lowest
  };
  std::vector<std::uint8_t> rgb(3 * 1930);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
  for (const TPixelPacking& layout : layouts) {
    for (const std::int32_t count : {0, 1, 4, 5, 6, 7, 8, 9, 13, 1920}) {
      // Rows that start on a 16-byte boundary of the output and off it.
      for (const std::size_t start : {0u, 1u, 3u}) {
        SCOPED_TRACE(::testing::Message()
                     << "shifts " << layout.RedShift << "," << layout.GreenShift << ","
                     << layout.BlueShift << ", " << count << " pixels from " << start);
        std::vector<std::uint32_t> out(start + static_cast<std::size_t>(count) + 1, 0x12345678u);
        PackRgbRow(rgb.data(), count, layout, out.data() + start);
        for (std::int32_t x = 0; x < count; ++x) {
          const std::uint8_t* p = &rgb[static_cast<std::size_t>(x) * 3];
          const std::uint32_t expected = (std::uint32_t{p[0]} << layout.RedShift) |
                                         (std::uint32_t{p[1]} << layout.GreenShift) |
                                         (std::uint32_t{p[2]} << layout.BlueShift) | layout.Opaque;
          ASSERT_EQ(out[start + static_cast<std::size_t>(x)], expected) << "pixel " << x;
        }
        for (std::size_t i = 0; i < start; ++i) EXPECT_EQ(out[i], 0x12345678u);
        EXPECT_EQ(out.back(), 0x12345678u);
      }
    }
  }
}

TEST(PixelPacking, FitsOnlyByteAlignedDistinctShifts) {
  EXPECT_TRUE(TPixelPacking::Fits(16, 8, 0));
  EXPECT_TRUE(TPixelPacking::Fits(0, 8, 16));
  EXPECT_TRUE(TPixelPacking::Fits(24, 16, 8));
  EXPECT_FALSE(TPixelPacking::Fits(20, 10, 0));  // 10 bits a channel
  EXPECT_FALSE(TPixelPacking::Fits(11, 5, 0));   // 16-bit 565
  EXPECT_FALSE(TPixelPacking::Fits(8, 8, 0));
  EXPECT_FALSE(TPixelPacking::Fits(32, 8, 0));
  EXPECT_FALSE(TPixelPacking::Fits(-8, 8, 0));
}

}  // namespace
}  // namespace ssaver
