// Colour: pictures are shown as sRGB, so a picture with an ICC profile of
// another RGB or grey space is converted to sRGB with Little CMS (lcms2),
// perceptual intent. A picture without a profile, or with one that lcms2
// cannot read or that is not RGB or grey (CMYK pixels are made RGB before),
// is taken as sRGB; and so is one whose profile is for other pixels than its
// own (a grey profile on colour pixels, an RGB one on grey pixels), which
// would turn red into white or tint every grey.
#pragma once

#include <string>
#include <string_view>

#include "picture/PixelBuffer.h"

namespace ssaver {

// Whether pixels under this profile need converting: false for no profile,
// an unusable one, one for other pixels (greyPixels: the picture stores grey
// levels, now R = G = B), and one that maps every colour to itself in sRGB
// (within one step of 255), as the many sRGB profiles in circulation do.
bool NeedsColourConversion(std::string_view iccProfile, bool greyPixels);

// Converts pixels in place from the profile's space to sRGB; pixels that
// need no conversion (see above) are left alone. Throws EPicture when the
// conversion cannot be set up for want of memory.
void ConvertToSrgb(const TRgbView& pixels, std::string_view iccProfile, bool greyPixels);

// Whether a readable profile is for the pixels it comes with; one for the
// other kind is never applied, and a tool says so.
enum class TProfileMatch { Matches, GreyOnColour, ColourOnGrey };
TProfileMatch ProfileMatch(std::string_view iccProfile, bool greyPixels);

// The chromaticities of an RGB space's primaries and white point (CIE xy).
struct TPrimaries {
  double RedX, RedY, GreenX, GreenY, BlueX, BlueY, WhiteX, WhiteY;
};

// An ICC profile for an RGB space with these primaries and the sRGB tone
// curve, for formats that name their space by primaries (HEIF, AVIF nclx).
std::string SrgbCurveProfile(const TPrimaries& primaries);

}  // namespace ssaver
