// Encoding 24-bit pixels as a JPEG file with libjpeg-turbo.
#pragma once

#include <string>

#include "picture/PixelBuffer.h"

namespace ssaver {

enum class TChromaSampling { Quarter420, Half422, Full444 };

// How the file stores the pixels: as colour (YCbCr), as grey levels (their
// luma), or as inverted CMYK with no black ink as Adobe's writers store it
// (what decoders of such files are tried with).
enum class TJpegColour { YCbCr, Grey, AdobeCmyk };

struct TJpegEncoding {
  int quality = 75;                                        // 1..100, clamped
  TChromaSampling sampling = TChromaSampling::Quarter420;  // of YCbCr
  TJpegColour colour = TJpegColour::YCbCr;
  bool progressive = false;
  std::string app1;  // when not empty, an APP1 segment (EXIF) after the start of image
};

// The JPEG file of the pixels; only the metadata asked for is written.
// Throws EJPEG on failure (an APP1 payload over 65533 bytes among them).
std::string EncodeJpeg(const TRgbView& pixels, const TJpegEncoding& encoding);

// The baseline file the binder writes: colour at quality 1..100.
inline std::string EncodeJpeg(const TRgbView& pixels, int quality,
                              TChromaSampling sampling = TChromaSampling::Quarter420) {
  TJpegEncoding encoding;
  encoding.quality = quality;
  encoding.sampling = sampling;
  return EncodeJpeg(pixels, encoding);
}

}  // namespace ssaver
