// Fitting a picture into a box: scaled down so that it fits, never enlarged,
// aspect ratio kept, EXIF orientation applied. A JPEG picture is decoded at
// the smallest DCT scale (n/8) that is not below the fitted size, then
// resampled to the exact size with a Lanczos filter; other formats are
// decoded whole and resampled alike.
#pragma once

#include <cstdint>
#include <optional>

#include "picture/PictureDecoder.h"
#include "picture/PixelBuffer.h"
#include "picture/jpeg/JpegDecoder.h"

namespace ssaver {

struct TSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TSize&) const = default;
};

// The size a width x height picture takes in a box (sides below 1 count as
// 1): the picture itself when it fits; otherwise the limiting side fills the
// box and the other keeps the aspect ratio, rounded, at least 1.
TSize FitSize(TSize picture, TSize box) noexcept;

// The smallest n in 1..8 for which a decode at n/8 is at least `target`.
int DctEighthsFor(TSize picture, TSize target) noexcept;

// Whether fitting the decoder's picture into box, orientation applied, makes
// it smaller.
bool NeedsScaling(const TJpegDecoder& decoder, TSize box);

// Decodes the picture fitted into box with its orientation applied, into
// `out`; `scratch` is working memory. Both grow only, so they are worth
// keeping across pictures. Throws EJPEG.
TRgbView DecodeFitted(TJpegDecoder& decoder, TSize box, TPixelBuffer& out, TPixelBuffer& scratch);

// The centred part of a picture that has the box's aspect ratio: what is
// left of it once it is scaled to cover the box and cropped to it.
struct TCrop {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  TSize Size;
};
TCrop CoverCrop(TSize picture, TSize box) noexcept;

// The smallest n in 1..8 for which the picture decoded at n/8 still has a
// CoverCrop that covers box (sides below 1 count as 1).
int CoveringDctEighths(TSize picture, TSize box) noexcept;

// Decodes the picture scaled to cover box exactly (enlarged when smaller,
// the overhang on two sides cropped evenly), orientation applied, into
// `out`; `scratch` is working memory as for DecodeFitted. Throws EJPEG.
TRgbView DecodeCovering(TJpegDecoder& decoder, TSize box, TPixelBuffer& out, TPixelBuffer& scratch);

// Whether fitting the picture into box, orientation applied, makes it smaller.
bool NeedsScaling(const TPictureFacts& facts, TSize box);

// Decodes any picture as a show holds it: fitted into box when one is given,
// upright, converted to sRGB by its ICC profile (picture/ColourConversion.h).
// The result lies in `out`; `scratch` is working memory. Throws EPicture.
TRgbView DecodeUpright(TPictureDecoder& decoder, std::optional<TSize> box, TPixelBuffer& out,
                       TPixelBuffer& scratch);

}  // namespace ssaver
