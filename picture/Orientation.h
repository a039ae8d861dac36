// Orientation: how a picture is to be turned for display (the EXIF tag's
// values, read in picture/Exif.h), applied to decoded pixels.
#pragma once

#include <cstdint>

#include "picture/PixelBuffer.h"

namespace ssaver {

// The tag's values 1..8: the stored picture is shown after this transform.
enum class TOrientation : std::uint8_t {
  Normal = 1,
  MirrorHorizontal = 2,
  Rotate180 = 3,
  MirrorVertical = 4,
  Transpose = 5,   // mirrored about the top-left to bottom-right diagonal
  Rotate90 = 6,    // clockwise
  Transverse = 7,  // mirrored about the other diagonal
  Rotate270 = 8,   // clockwise
};

// True for the orientations that swap width and height.
bool SwapsAxes(TOrientation orientation) noexcept;

// Writes source turned by orientation into buffer and returns the view.
// source must not lie in buffer.
TRgbView ApplyOrientation(const TRgbView& source, TOrientation orientation, TPixelBuffer& buffer);

}  // namespace ssaver
