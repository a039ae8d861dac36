/*
 * Works out with lcms2 whether pixels under an ICC profile differ from sRGB, and converts them in
 * place if so. NeedsColourConversion and ConvertToSrgb both get a transform from ToSrgb and drop
 * it when IsIdentity finds that it changes nothing. ProfileMatch only compares the profile's
 * colour space with the kind of pixels, while SrgbCurveProfile goes the other way and makes
 * profile bytes from primaries. Each function declares its context first, so that profiles and
 * transforms are released before it.
 */
#include "picture/ColourConversion.h"

#include <cstdlib>
#include <memory>
#include <type_traits>

#include <lcms2.h>

#include "picture/PictureError.h"

namespace ssaver {
namespace {

extern "C" {
// Drops lcms2's messages; failures are noticed through null handles and false results.
static void Quiet(cmsContext, cmsUInt32Number, const char*) {}
}

// One lcms2 context a conversion: its error handler is its own, so threads
// converting at once share nothing.
struct Context {
  cmsContext id = cmsCreateContext(nullptr, nullptr);
  Context() {
    if (id != nullptr) cmsSetLogErrorHandlerTHR(id, Quiet);
  }
  ~Context() {
    if (id != nullptr) cmsDeleteContext(id);
  }
};

struct CloseProfile {
  void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};
struct DeleteTransform {
  void operator()(void* transform) const noexcept { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, CloseProfile>;
using Transform = std::unique_ptr<void, DeleteTransform>;

// Grey pixels come as R = G = B: the first byte is the grey, two are skipped.
constexpr cmsUInt32Number kGreyInRgb = TYPE_GRAY_8 | EXTRA_SH(2);

// An empty transform means that the pixels stay as they are; grey records which input layout the
// transform reads, which IsIdentity needs.
struct SrgbTransform {
  Transform transform;
  bool grey = false;
};

// The transform from the profile to sRGB, or none for a profile that is not
// usable, not RGB or grey, or not for the pixels' kind.
SrgbTransform ToSrgb(const Context& context, std::string_view icc, bool greyPixels) {
  if (context.id == nullptr || icc.empty()) return {};
  const Profile source(
      cmsOpenProfileFromMemTHR(context.id, icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (!source) return {};
  const cmsColorSpaceSignature space = cmsGetColorSpace(source.get());
  if (space != cmsSigRgbData && space != cmsSigGrayData) return {};
  // A grey transform reads only the first byte, so 255, 0, 0 would come out white.
  if ((space == cmsSigGrayData) != greyPixels) return {};
  const Profile srgb(cmsCreate_sRGBProfileTHR(context.id));
  if (!srgb) return {};
  const bool grey = space == cmsSigGrayData;
  // Both layouts take three bytes a pixel and the output does too, which lets ConvertToSrgb write
  // over its input.
  return {Transform(cmsCreateTransformTHR(context.id, source.get(), grey ? kGreyInRgb : TYPE_RGB_8,
                                          srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0)),
          grey};
}

// Whether the transform keeps every colour of a 6 x 6 x 6 grid within one step.
bool IsIdentity(const SrgbTransform& t) {
  std::uint8_t grid[216 * 3], out[216 * 3];
  for (int i = 0; i < 216; ++i) {
    // Six levels, 51 apart, span 0 to 255: i = 47 gives 51, 51, 255.
    grid[3 * i] = static_cast<std::uint8_t>(i / 36 * 51);
    grid[3 * i + 1] = static_cast<std::uint8_t>(i / 6 % 6 * 51);
    grid[3 * i + 2] = static_cast<std::uint8_t>(i % 6 * 51);
  }
  cmsDoTransform(t.transform.get(), grid, out, 216);
  for (int i = 0; i < 216 * 3; ++i) {
    // A grey source reads only the first byte of each pixel.
    const int expected = t.grey ? grid[i / 3 * 3] : grid[i];
    // A 51 may come back as 50 or 52; 53 makes the transform count as a real conversion.
    if (std::abs(int{out[i]} - expected) > 1) return false;
  }
  return true;
}

}  // namespace

bool NeedsColourConversion(std::string_view iccProfile, bool greyPixels) {
  const Context context;
  const SrgbTransform t = ToSrgb(context, iccProfile, greyPixels);
  // The null test comes first because IsIdentity runs the transform.
  return t.transform && !IsIdentity(t);
}

void ConvertToSrgb(const TRgbView& pixels, std::string_view iccProfile, bool greyPixels) {
  if (pixels.Empty() || iccProfile.empty()) return;
  const Context context;
  // ToSrgb returns no transform for a null context, which would pass for "nothing to convert";
  // hence the separate test.
  if (context.id == nullptr) throw EPicture("out of memory");
  const SrgbTransform t = ToSrgb(context, iccProfile, greyPixels);
  if (!t.transform || IsIdentity(t)) return;
  const cmsUInt32Number stride = static_cast<cmsUInt32Number>(pixels.Stride);
  // Input and output share one buffer and stride, so rows with padding stay in place.
  cmsDoTransformLineStride(t.transform.get(), pixels.Data, pixels.Data,
                           static_cast<cmsUInt32Number>(pixels.Width),
                           static_cast<cmsUInt32Number>(pixels.Height), stride, stride, 0, 0);
}

TProfileMatch ProfileMatch(std::string_view iccProfile, bool greyPixels) {
  const Context context;
  // Matches is also the answer for a missing or unreadable profile and for other spaces such as
  // CMYK.
  if (context.id == nullptr || iccProfile.empty()) return TProfileMatch::Matches;
  const Profile profile(cmsOpenProfileFromMemTHR(context.id, iccProfile.data(),
                                                 static_cast<cmsUInt32Number>(iccProfile.size())));
  if (!profile) return TProfileMatch::Matches;
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
  if (space == cmsSigGrayData && !greyPixels) return TProfileMatch::GreyOnColour;
  if (space == cmsSigRgbData && greyPixels) return TProfileMatch::ColourOnGrey;
  return TProfileMatch::Matches;
}

std::string SrgbCurveProfile(const TPrimaries& p) {
  const Context context;
  const cmsCIExyY white{p.WhiteX, p.WhiteY, 1.0};
  const cmsCIExyYTRIPLE primaries{
      {p.RedX, p.RedY, 1.0}, {p.GreenX, p.GreenY, 1.0}, {p.BlueX, p.BlueY, 1.0}};
  // IEC 61966-2-1: Y = ((X + 0.055) / 1.055)^2.4 above 0.04045, else X / 12.92.
  static constexpr cmsFloat64Number kSrgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92,
                                                     0.04045};
  // Type 4 takes its parameters in the order exponent, scale, offset, linear slope, threshold; at
  // 0.04045 both branches give about 0.00313.
  cmsToneCurve* curve = cmsBuildParametricToneCurve(context.id, 4, kSrgbCurve);
  if (curve == nullptr) return {};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const Profile profile(cmsCreateRGBProfileTHR(context.id, &white, &primaries, curves));
  // The profile keeps its own copies of the curve, and the three entries are one object, so it is
  // freed once.
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  // With a null buffer the call only reports the size needed; the second call writes the bytes.
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size)) return {};
  std::string bytes(size, '\0');
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace ssaver
