// The backdrop of a fitted picture: a blurred, darkened copy of it that
// covers the whole box, laid under the picture instead of black bars.
#pragma once

#include "picture/Fit.h"
#include "picture/PixelBuffer.h"

namespace ssaver {

// Covers box with picture's centred crop, made small, blurred, darkened and
// enlarged again, into `out`; `small` is working memory. Both grow only.
// Throws EJPEG when the resampler cannot be set up.
TRgbView BlurredBackdrop(const TRgbView& picture, TSize box, TPixelBuffer& out,
                         TPixelBuffer& small);

}  // namespace ssaver
