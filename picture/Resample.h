// Resampling of 24-bit pixels to another size with a Lanczos filter
// (libswscale), for pictures scaled down to fit a box.
#pragma once

#include "picture/PixelBuffer.h"

namespace ssaver {

// Fills `to` (its size decides the scale) from `from`. Throws EJPEG with
// libjpeg's out-of-memory code if the resampler cannot be set up.
void ResampleLanczos(const TRgbView& from, const TRgbView& to);
// The same with a bilinear filter: smooth and cheap where sharpness does not
// matter (enlarging a blurred picture).
void ResampleBilinear(const TRgbView& from, const TRgbView& to);

}  // namespace ssaver
