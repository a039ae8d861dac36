#include "toolkit/Graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ssaver {

void BlendRow(const std::uint8_t* from, const std::uint8_t* to, std::size_t count, unsigned weight,
              std::uint8_t* out) noexcept {
  const auto w = static_cast<std::uint16_t>(std::min(weight, 256u));
  const auto keep = static_cast<std::uint16_t>(256 - w);
  // 16 bytes at a time in 16-bit lanes, written as vectors: the optimiser
  // of a release build (-O2) leaves the plain loop byte by byte, at a third
  // of the speed. from * keep + to * w + 128 stays below 65536.
  using Bytes = std::uint8_t __attribute__((vector_size(16)));
  using Lanes = std::uint16_t __attribute__((vector_size(32)));
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    Bytes a, b;
    std::memcpy(&a, from + i, sizeof a);
    std::memcpy(&b, to + i, sizeof b);
    const Lanes mixed =
        (__builtin_convertvector(a, Lanes) * keep + __builtin_convertvector(b, Lanes) * w + 128) >>
        8;
    const Bytes result = __builtin_convertvector(mixed, Bytes);
    std::memcpy(out + i, &result, sizeof result);
  }
  for (; i < count; ++i) {
    out[i] = static_cast<std::uint8_t>((from[i] * keep + to[i] * w + 128) >> 8);
  }
}

TCanvas::TPlacedPixels TCanvas::Place(const TRect& area, std::int32_t X, std::int32_t Y,
                                      const TRgbPixels& all) const {
  TPlacedPixels placed;
  if (all.Empty()) return placed;
  // The area as it lies on the surface.
  const TVisiblePart clip =
      VisiblePart(area.Left, area.Top, area.Width, area.Height, Width(), Height());
  if (clip.Empty()) return placed;
  const TVisiblePart part =
      VisiblePart(std::int64_t{X} + all.Left - clip.DestX, std::int64_t{Y} + all.Top - clip.DestY,
                  all.Width, all.Height, clip.Width, clip.Height);
  if (part.Empty()) return placed;
  TRgbPixels& visible = placed.Pixels;
  visible.Data = all.At(part.SourceX, part.SourceY);
  visible.Width = part.Width;
  visible.Height = part.Height;
  visible.Stride = all.Stride;
  placed.DestX = clip.DestX + part.DestX;
  placed.DestY = clip.DestY + part.DestY;
  return placed;
}

void TCanvas::DrawIn(const TRect& area, std::int32_t X, std::int32_t Y, const TRgbPixels& pixels) {
  const TPlacedPixels placed = Place(area, X, Y, pixels);
  if (placed.Pixels.Data != nullptr) CopyPixels(placed.Pixels, placed.DestX, placed.DestY);
}

}  // namespace ssaver
