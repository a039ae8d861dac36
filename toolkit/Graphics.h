// Pictures and the surface they are drawn on. A picture hands out its decoded
// pixels, which may be only the part of it that a viewport shows; a canvas
// copies the part of them that falls on its surface, straight from the
// picture's buffer, so nothing larger than the surface is ever built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/Events.h"

namespace ssaver {

// A read-only view of 24-bit pixels, R G B bytes, rows top to bottom.
struct TRgbPixels {
  const std::uint8_t* Data = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::size_t Stride = 0;  // bytes from one row to the next
  // Where the first pixel sits in the graphic as shown.
  std::int32_t Left = 0;
  std::int32_t Top = 0;

  // The pixel in column x of row y of those held (not as shown).
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const noexcept {
    return Data + static_cast<std::size_t>(y) * Stride + static_cast<std::size_t>(x) * 3;
  }
};

// A rectangle, in the coordinates of whatever holds it.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TRect&) const = default;
};

// Where a side of `size` pixels starts when centred on a side of `box` pixels:
// truncating division, so a picture 3 pixels wider than its box sits at -1.
std::int32_t CentredOrigin(std::int32_t box, std::int32_t size) noexcept;

// Something drawable.
class TGraphic : public TObject {
 public:
  virtual bool Empty() const = 0;
  // The graphic's own size.
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // The size it is drawn at: its own unless it was scaled to fit somewhere.
  virtual std::int32_t ShownWidth() const { return Width(); }
  virtual std::int32_t ShownHeight() const { return Height(); }
  // The decoded pixels, all of the graphic as shown or a part of it (see
  // TRgbPixels::Left, Top); valid until the graphic changes. Empty view when
  // Empty().
  virtual TRgbPixels Pixels() const = 0;
};

// The part of a W x H picture placed with its top-left corner at (X, Y) that
// lands on a surface of SurfaceWidth x SurfaceHeight: Width x Height pixels
// taken from (SourceX, SourceY) of the picture, put at (DestX, DestY).
struct TVisiblePart {
  std::int32_t SourceX = 0;
  std::int32_t SourceY = 0;
  std::int32_t DestX = 0;
  std::int32_t DestY = 0;
  std::int32_t Width = 0;  // 0 when nothing is visible
  std::int32_t Height = 0;
  bool Empty() const noexcept { return Width <= 0 || Height <= 0; }
};

TVisiblePart VisiblePart(std::int64_t X, std::int64_t Y, std::int32_t pictureWidth,
                         std::int32_t pictureHeight, std::int32_t surfaceWidth,
                         std::int32_t surfaceHeight);

// One row of a cross-fade: count bytes of `to` weighted weight/256 (0..256)
// over those of `from`, into out. Written for the compiler to vectorise.
void BlendRow(const std::uint8_t* from, const std::uint8_t* to, std::size_t count, unsigned weight,
              std::uint8_t* out) noexcept;

// A drawing surface in memory: a part of a frame (Frame.h), where pictures
// and captions are composed. A window shows frames (WindowSurface.h).
class TCanvas {
 public:
  TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  virtual ~TCanvas() = default;

  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  // Draws the graphic at its shown size with its top-left corner at (X, Y);
  // what falls outside the surface is clipped. An empty graphic draws nothing.
  void Draw(std::int32_t X, std::int32_t Y, const TGraphic& graphic) {
    DrawIn(TRect{0, 0, Width(), Height()}, X, Y, graphic);
  }
  // Draw that leaves the surface outside area untouched (one monitor's part
  // of a window, say); X and Y are in the surface's coordinates.
  virtual void DrawIn(const TRect& area, std::int32_t X, std::int32_t Y, const TGraphic& graphic);
  // Draw for pixels alone (a backdrop, say), placed as a graphic's are.
  void DrawPixels(std::int32_t X, std::int32_t Y, const TRgbPixels& pixels) {
    DrawPixelsIn(TRect{0, 0, Width(), Height()}, X, Y, pixels);
  }
  // The pixel height of TextOut's letters (an em).
  std::int32_t FontHeight = 16;
  // Draws text (UTF-8; a byte that is not is drawn as a replacement
  // character) on one line, its top-left corner at (X, Y), clipped: light
  // letters outlined and shadowed in dark, so that they read on any picture.
  // False when no font was found (nothing is drawn).
  virtual bool TextOut(std::int32_t X, std::int32_t Y, const std::string& text) = 0;
  // The height of a line of TextOut's text, outline included.
  std::int32_t TextHeight() const noexcept { return FontHeight + FontHeight / 3 + 3; }

 protected:
  void DrawPixelsIn(const TRect& area, std::int32_t X, std::int32_t Y, const TRgbPixels& pixels);
  // The part of pixels that lands on the surface, and where (DestX, DestY),
  // as Draw clips it; Data is null when none does.
  struct TPlacedPixels {
    TRgbPixels Pixels;
    std::int32_t DestX = 0;
    std::int32_t DestY = 0;
  };
  TPlacedPixels Place(const TRect& area, std::int32_t X, std::int32_t Y,
                      const TRgbPixels& pixels) const;
  // Copies pixels that are already clipped to the surface to (destX, destY).
  virtual void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) = 0;
};

}  // namespace ssaver
