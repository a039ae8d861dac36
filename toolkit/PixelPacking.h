// 24-bit R G B pixels packed into the 32-bit words of a window's pixels,
// each channel's 8 bits at its own shift (a multiple of 8) and the word's
// remaining bits set to `opaque` (its alpha, or 0). A cross-fade packs every
// pixel of the window 33 times a second, so the packing is a byte shuffle
// where the processor has one, stored past the cache.
#pragma once

#include <cstdint>

namespace ssaver {

struct TPixelPacking {
  // Bit offsets of R, G and B in the word; each a multiple of 8 below 32,
  // all different.
  int RedShift = 16;
  int GreenShift = 8;
  int BlueShift = 0;
  std::uint32_t Opaque = 0;

  // Whether shifts are such a packing's (8 bits a channel, byte-aligned).
  static bool Fits(int redShift, int greenShift, int blueShift) noexcept;
};

// count pixels of rgb into out (which must not overlap rgb).
void PackRgbRow(const std::uint8_t* rgb, std::int32_t count, const TPixelPacking& packing,
                std::uint32_t* out) noexcept;

}  // namespace ssaver
