#include "toolkit/WindowSurface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ssaver {

TRect FadeArea(const TFrame& from, const TFrame& to) {
  if (from.Width() != to.Width() || from.Height() != to.Height()) {
    return TRect{0, 0, std::max(from.Width(), to.Width()), std::max(from.Height(), to.Height())};
  }
  const TRgbView& a = from.View();
  const TRgbView& b = to.View();
  const std::size_t bytes = static_cast<std::size_t>(a.Width) * 3;
  const auto same = [&](std::int32_t y) { return std::memcmp(a.Row(y), b.Row(y), bytes) == 0; };
  std::int32_t top = 0;
  while (top < a.Height && same(top)) ++top;
  if (top == a.Height) return TRect{};
  std::int32_t bottom = a.Height - 1;
  while (same(bottom)) --bottom;
  // Each row is read only as far in from either side as the columns found so
  // far: the bands beside a picture once, its inside not at all.
  std::size_t left = bytes;
  std::size_t right = 0;  // one past the last byte that differs
  for (std::int32_t y = top; y <= bottom; ++y) {
    const std::uint8_t* p = a.Row(y);
    const std::uint8_t* q = b.Row(y);
    std::size_t i = 0;
    while (i < left && p[i] == q[i]) ++i;
    left = std::min(left, i);
    std::size_t j = bytes;
    while (j > right && p[j - 1] == q[j - 1]) --j;
    right = std::max(right, j);
  }
  const auto first = static_cast<std::int32_t>(left / 3);
  const auto last = static_cast<std::int32_t>((right + 2) / 3);
  return TRect{first, top, last - first, bottom - top + 1};
}

TRgbPixels TWindowSurface::Visible(const TFrame& frame) const {
  const TVisiblePart part = VisiblePart(0, 0, frame.Width(), frame.Height(), Width(), Height());
  if (frame.Empty() || part.Empty()) return {};
  const TRgbView& view = frame.View();
  return {view.Row(part.SourceY) + static_cast<std::size_t>(part.SourceX) * 3, part.Width,
          part.Height, view.Stride};
}

TRect TWindowSurface::BlendTarget(const TFrame& frame, const TRect& changed) const {
  const TRect area = Kept() ? changed : TRect{0, 0, frame.Width(), frame.Height()};
  // Frames are shown from the surface's top-left corner: the target is the
  // area's part of both the frame and the surface.
  const TVisiblePart part =
      VisiblePart(area.Left, area.Top, area.Width, area.Height, std::min(frame.Width(), Width()),
                  std::min(frame.Height(), Height()));
  if (frame.Empty() || part.Empty()) return TRect{};
  return TRect{part.DestX, part.DestY, part.Width, part.Height};
}

void TWindowSurface::Present(const TFrame& frame) {
  const TRgbPixels visible = Visible(frame);
  if (visible.Data != nullptr) CopyPixels(visible, 0, 0);
}

void TWindowSurface::PresentBlend(const TFrame& from, const TFrame& to, unsigned weight,
                                  const TRect& changed) {
  if (from.Width() != to.Width() || from.Height() != to.Height()) return;
  const TRect target = BlendTarget(from, changed);
  if (target.Width <= 0 || target.Height <= 0) return;
  const TRgbView& a = from.View();
  const TRgbView& b = to.View();
  const std::size_t offset = static_cast<std::size_t>(target.Left) * 3;
  // A band of rows at a time: a buffer that stays small, few copies.
  constexpr std::int32_t kBand = 32;
  const std::size_t bytes = static_cast<std::size_t>(target.Width) * 3;
  std::vector<std::uint8_t> band(bytes * static_cast<std::size_t>(std::min(kBand, target.Height)));
  for (std::int32_t top = 0; top < target.Height; top += kBand) {
    const std::int32_t rows = std::min(kBand, target.Height - top);
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::int32_t row = target.Top + top + y;
      BlendRow(a.Row(row) + offset, b.Row(row) + offset, bytes, weight,
               band.data() + static_cast<std::size_t>(y) * bytes);
    }
    CopyPixels(TRgbPixels{band.data(), target.Width, rows, bytes}, target.Left, target.Top + top);
  }
}

}  // namespace ssaver
