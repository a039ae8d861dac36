#include "toolkit/Graphics.h"

#include <algorithm>
#include <vector>

namespace ssaver {

void BlendRow(const std::uint8_t* from, const std::uint8_t* to, std::size_t count, unsigned weight,
              std::uint8_t* out) noexcept {
  const auto w = static_cast<std::uint16_t>(std::min(weight, 256u));
  const auto keep = static_cast<std::uint16_t>(256 - w);
  // 16-bit lanes throughout, so the compiler vectorises the loop.
  for (std::size_t i = 0; i < count; ++i) {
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
