#include "toolkit/TextDrawing.h"

#include <algorithm>

namespace ssaver {

namespace {

// Lays the mask over the region at (left, top) in a grey, at strength/256.
void Blend(const TRgbView& region, const TTextMask& mask, std::int32_t left, std::int32_t top,
           std::uint8_t colour, unsigned strength) {
  for (std::int32_t row = 0; row < mask.Height; ++row) {
    const std::int32_t y = top + row;
    if (y < 0 || y >= region.Height) continue;
    const std::uint8_t* coverage =
        mask.Coverage.data() + static_cast<std::size_t>(row) * mask.Width;
    for (std::int32_t column = 0; column < mask.Width; ++column) {
      const std::int32_t x = left + column;
      if (x < 0 || x >= region.Width) continue;
      const unsigned a = coverage[column] * strength / 256;
      if (a == 0) continue;
      std::uint8_t* p = region.Row(y) + static_cast<std::size_t>(x) * 3;
      for (int c = 0; c < 3; ++c) {
        p[c] = static_cast<std::uint8_t>((p[c] * (255 - a) + colour * a) / 255);
      }
    }
  }
}

}  // namespace

bool DrawTextInto(const TRgbView& region, std::int32_t x, std::int32_t y, std::int32_t height,
                  const std::string& text) {
  const std::optional<TTextMask> mask =
      RenderTextMask(text, std::max(height, 1), std::max(region.Width, 1));
  if (!mask) return false;
  if (region.Empty() || height <= 0) return true;
  // The dark outline and shadow first, under all the letters; then the light
  // letters: they read on any picture.
  struct Pass {
    std::int32_t dx, dy;
    std::uint8_t colour;
    unsigned strength;
  };
  static constexpr Pass kPasses[] = {{-1, 0, 0, 200}, {1, 0, 0, 200}, {0, -1, 0, 200},
                                     {0, 1, 0, 200},  {2, 2, 0, 160}, {0, 0, 240, 256}};
  for (const Pass& pass : kPasses)
    Blend(region, *mask, x + 1 + pass.dx, y + 1 + pass.dy, pass.colour, pass.strength);
  return true;
}

}  // namespace ssaver
