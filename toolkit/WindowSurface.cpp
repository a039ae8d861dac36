#include "toolkit/WindowSurface.h"

#include <algorithm>
#include <vector>

namespace ssaver {

TRgbPixels TWindowSurface::Visible(const TFrame& frame) const {
  const TVisiblePart part = VisiblePart(0, 0, frame.Width(), frame.Height(), Width(), Height());
  if (frame.Empty() || part.Empty()) return {};
  const TRgbView& view = frame.View();
  return {view.Row(part.SourceY) + static_cast<std::size_t>(part.SourceX) * 3, part.Width,
          part.Height, view.Stride};
}

void TWindowSurface::Present(const TFrame& frame) {
  const TRgbPixels visible = Visible(frame);
  if (visible.Data != nullptr) CopyPixels(visible, 0, 0);
}

void TWindowSurface::PresentBlend(const TFrame& from, const TFrame& to, unsigned weight) {
  if (from.Width() != to.Width() || from.Height() != to.Height()) return;
  const TRgbPixels a = Visible(from);
  const TRgbPixels b = Visible(to);
  if (a.Data == nullptr) return;
  // A band of rows at a time: a buffer that stays small, few copies.
  constexpr std::int32_t kBand = 32;
  const std::size_t bytes = static_cast<std::size_t>(a.Width) * 3;
  std::vector<std::uint8_t> band(bytes * static_cast<std::size_t>(std::min(kBand, a.Height)));
  for (std::int32_t top = 0; top < a.Height; top += kBand) {
    const std::int32_t rows = std::min(kBand, a.Height - top);
    for (std::int32_t y = 0; y < rows; ++y) {
      BlendRow(a.At(0, top + y), b.At(0, top + y), bytes, weight,
               band.data() + static_cast<std::size_t>(y) * bytes);
    }
    CopyPixels(TRgbPixels{band.data(), a.Width, rows, bytes}, 0, top);
  }
}

}  // namespace ssaver
