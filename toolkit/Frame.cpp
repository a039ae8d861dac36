/*
 * Composes a picture in memory at three bytes a pixel. Reset sizes and blanks the frame,
 * RegionCanvas gives canvases that draw straight into part of it, and Pixels describes the result
 * for showing. Canvases and descriptions point into the frame's memory, so they must not outlive
 * it or a Reset that replaces it.
 */
#include "toolkit/Frame.h"

#include <algorithm>
#include <cstring>

#include "toolkit/TextDrawing.h"

namespace ssaver {

namespace {

// The frame's pixels inside a rect (already clipped to the frame).
class TRegionCanvas final : public TCanvas {
 public:
  explicit TRegionCanvas(const TRgbView& region) : region_(region) {}
  std::int32_t Width() const override { return region_.Width; }
  std::int32_t Height() const override { return region_.Height; }
  bool TextOut(std::int32_t X, std::int32_t Y, const std::string& text) override {
    return DrawTextInto(region_, X, Y, FontHeight, text);
  }

 protected:
  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    for (std::int32_t y = 0; y < source.Height; ++y) {
      // No bounds check here: DrawIn has already clipped the source to this region. A destX of 4
      // starts 12 bytes into the row.
      std::memcpy(region_.Row(destY + y) + static_cast<std::size_t>(destX) * 3, source.At(0, y),
                  static_cast<std::size_t>(source.Width) * 3);
    }
  }

 private:
  TRgbView region_;
};

TRgbView Clip(const TRgbView& view, const TRect& rect) {
  const TVisiblePart part =
      VisiblePart(rect.Left, rect.Top, rect.Width, rect.Height, view.Width, view.Height);
  TRgbView region;
  if (part.Empty()) return region;
  region.Data = view.Row(part.DestY) + static_cast<std::size_t>(part.DestX) * 3;
  region.Width = part.Width;
  region.Height = part.Height;
  // The frame's stride is kept, so stepping to the next row skips the pixels beside the region.
  region.Stride = view.Stride;
  return region;
}

}  // namespace

void TFrame::Reset(std::int32_t width, std::int32_t height) {
  // A zero or negative size empties the view but leaves memory_ as it is.
  view_ = width > 0 && height > 0 ? memory_.Reserve(width, height) : TRgbView{};
  Clear({0, 0, width, height});
}

TRgbPixels TFrame::Pixels() const {
  return {view_.Data, view_.Width, view_.Height, view_.Stride};
}

void TFrame::Clear(const TRect& rect) {
  const TRgbView region = Clip(view_, rect);
  for (std::int32_t y = 0; y < region.Height; ++y) {
    // Cleared row by row, because the rows of a region narrower than the frame are not contiguous.
    std::memset(region.Row(y), 0, static_cast<std::size_t>(region.Width) * 3);
  }
}

std::unique_ptr<TCanvas> TFrame::RegionCanvas(const TRect& rect) {
  // A rect that begins outside the frame keeps its origin: the canvas
  // covers only the visible part, and what is drawn is shifted to match.
  TRect inside = rect;
  if (inside.Left < 0) {
    inside.Width += inside.Left;
    inside.Left = 0;
  }
  if (inside.Top < 0) {
    inside.Height += inside.Top;
    inside.Top = 0;
  }
  return std::make_unique<TRegionCanvas>(Clip(view_, inside));
}

}  // namespace ssaver
