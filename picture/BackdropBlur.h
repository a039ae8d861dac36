// The backdrop's own steps, apart from any resampler: how small the picture
// is made before it is blurred, and the blur and darkening done at that
// size. The browser's page makes its backdrops by the same steps.
#pragma once

#include "picture/Fit.h"
#include "picture/PixelBuffer.h"

namespace ssaver {

// The size a box's backdrop is blurred at: 1/24 of each side, at least 1.
TSize BackdropSmallSize(TSize box) noexcept;

// Blurs tiny in place (two box blurs of 5 pixels along each axis, edges
// repeated) and keeps 112/256 of its light.
void BlurAndDarken(const TRgbView& tiny);

}  // namespace ssaver
