// Builds without lcms2 (a Windows dependency prefix that lacks it) convert
// no colour: every picture is taken as sRGB.
#include "picture/ColourConversion.h"

namespace ssaver {

bool NeedsColourConversion(std::string_view, bool) {
  return false;
}

void ConvertToSrgb(const TRgbView&, std::string_view, bool) {}

TProfileMatch ProfileMatch(std::string_view, bool) {
  return TProfileMatch::Matches;
}

std::string SrgbCurveProfile(const TPrimaries&) {
  return {};
}

}  // namespace ssaver
