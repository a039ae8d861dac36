// The surface pictures are drawn on. A picture hands out its decoded pixels
// (TRgbPixels), which may be only the part of it that a viewport shows; a
// canvas copies the part of them that falls on its surface, straight from
// the picture's buffer, so nothing larger than the surface is ever built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "picture/PixelView.h"
#include "picture/Placement.h"
#include "toolkit/Events.h"

namespace ssaver {

// A rectangle, in the coordinates of whatever holds it.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TRect&) const = default;
};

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

  // Draws a picture's pixels, without scaling, with the picture's top-left
  // corner at (X, Y) (its pixels start at Left, Top of it); what falls
  // outside the surface is clipped. Empty pixels draw nothing.
  void Draw(std::int32_t X, std::int32_t Y, const TRgbPixels& pixels) {
    DrawIn(TRect{0, 0, Width(), Height()}, X, Y, pixels);
  }
  // Draw that leaves the surface outside area untouched (one monitor's part
  // of a window, say); X and Y are in the surface's coordinates.
  virtual void DrawIn(const TRect& area, std::int32_t X, std::int32_t Y, const TRgbPixels& pixels);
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
