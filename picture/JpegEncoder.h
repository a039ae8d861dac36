// Encoding 24-bit pixels as a baseline JPEG file with libjpeg-turbo.
#pragma once

#include <string>

#include "picture/PixelBuffer.h"

namespace ssaver {

enum class TChromaSampling { Quarter420, Full444 };

// The JPEG file of the pixels at quality 1..100 (clamped). No metadata is
// written. Throws EJPEG on failure.
std::string EncodeJpeg(const TRgbView& pixels, int quality,
                       TChromaSampling sampling = TChromaSampling::Quarter420);

}  // namespace ssaver
