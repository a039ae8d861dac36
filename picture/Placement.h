// How a picture is placed in its viewport, and where its pixels land: the
// rules the show, the binder's previews and the browser's page share.
#pragma once

#include <cstdint>

namespace ssaver {

// How a picture is placed in its viewport (also the show setting's value,
// stored as this byte in a show's settings record).
enum class TPlacement : std::uint8_t {
  // At its own size, centred (CentredOrigin); only the rows and columns that
  // fall inside the viewport are decoded. EXIF orientation is ignored.
  Natural = 0,
  // Scaled down to fit (never enlarged, aspect kept, Lanczos-resampled), with
  // its EXIF orientation applied.
  Fit = 1,
  // Scaled to cover the viewport exactly (enlarged when smaller), the
  // overhang cropped evenly, EXIF orientation applied.
  Fill = 2,
  // As Fit, laid on a blurred, darkened copy of itself covering the viewport.
  Blur = 3,
};

// Where a side of `size` pixels starts when centred on a side of `box` pixels:
// truncating division, so a picture 3 pixels wider than its box sits at -1.
std::int32_t CentredOrigin(std::int32_t box, std::int32_t size) noexcept;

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

}  // namespace ssaver
