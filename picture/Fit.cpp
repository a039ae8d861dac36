/*
 * Brings a decoded picture to the size a box asks for, in as few pixels as the decoder allows, and
 * turns it upright last. Sizes are worked out in the stored axes, so a box is turned first when
 * the orientation swaps them. The two buffers take turns: each step reads from one and writes to
 * the other, and the result ends in out. This relies on a swap leaving the pixels where the views
 * point.
 */
#include "picture/Fit.h"

#include <algorithm>
#include <utility>

#include "picture/ColourConversion.h"
#include "picture/Resample.h"

namespace ssaver {

namespace {

// The picture as stored, before the orientation turns it.
TSize StoredFit(TSize stored, TSize box, TOrientation orientation) {
  // For a quarter turn, a 1080 x 1920 box is met by stored pixels fitted to 1920 x 1080.
  if (SwapsAxes(orientation)) std::swap(box.Width, box.Height);
  return FitSize(stored, box);
}
TSize StoredFit(const TJpegDecoder& decoder, TSize box, TOrientation orientation) {
  return StoredFit({decoder.Width(), decoder.Height()}, box, orientation);
}

}  // namespace

bool NeedsScaling(const TJpegDecoder& decoder, TSize box) {
  return StoredFit(decoder, box, decoder.Orientation()) != TSize{decoder.Width(), decoder.Height()};
}

TRgbView DecodeFitted(TJpegDecoder& decoder, TSize box, TPixelBuffer& out, TPixelBuffer& scratch) {
  const TOrientation orientation = decoder.Orientation();
  const TSize target = StoredFit(decoder, box, orientation);
  // The decoder scales in eighths, so it seldom hits the target exactly; Lanczos resampling does
  // the rest.
  const int eighths = DctEighthsFor({decoder.Width(), decoder.Height()}, target);
  TRgbView decoded = decoder.DecodeScaled(eighths, scratch);
  if (decoded.Width != target.Width || decoded.Height != target.Height) {
    const TRgbView resized = out.Reserve(target.Width, target.Height);
    ResampleLanczos(decoded, resized);
    // Puts the pixels in scratch, where an unresized picture already lies, so both cases go on
    // alike.
    std::swap(out, scratch);
    decoded = resized;
  }
  // The result now lies in scratch.
  if (orientation != TOrientation::Normal) return ApplyOrientation(decoded, orientation, out);
  std::swap(out, scratch);
  return decoded;
}

TRgbView DecodeCovering(TJpegDecoder& decoder, TSize box, TPixelBuffer& out,
                        TPixelBuffer& scratch) {
  const TOrientation orientation = decoder.Orientation();
  // A box side of zero or less becomes 1, so there is a pixel to resample to.
  box.Width = std::max(box.Width, 1);
  box.Height = std::max(box.Height, 1);
  if (SwapsAxes(orientation)) std::swap(box.Width, box.Height);
  const TSize stored{decoder.Width(), decoder.Height()};
  const TRgbView decoded = decoder.DecodeScaled(CoveringDctEighths(stored, box), scratch);
  const TCrop scaled = CoverCrop({decoded.Width, decoded.Height}, box);
  TRgbView part = decoded;
  // Three bytes a pixel: Left = 10 skips 30 bytes. The stride stays that of the whole picture, so
  // rows still line up.
  part.Data = decoded.Row(scaled.Top) + static_cast<std::size_t>(scaled.Left) * 3;
  part.Width = scaled.Size.Width;
  part.Height = scaled.Size.Height;
  const TRgbView resized = out.Reserve(box.Width, box.Height);
  ResampleLanczos(part, resized);
  if (orientation == TOrientation::Normal) return resized;
  // Frees out for the turned picture, while resized now lies in scratch.
  std::swap(out, scratch);
  return ApplyOrientation(resized, orientation, out);
}

bool NeedsScaling(const TPictureFacts& facts, TSize box) {
  const TSize stored{facts.width, facts.height};
  return StoredFit(stored, box, facts.orientation) != stored;
}

TRgbView DecodeUpright(TPictureDecoder& decoder, std::optional<TSize> box, TPixelBuffer& out,
                       TPixelBuffer& scratch) {
  const TPictureFacts& facts = decoder.Facts();
  const TSize stored{facts.width, facts.height};
  // Without a box the target is the stored size.
  const TSize target = box ? StoredFit(stored, *box, facts.orientation) : stored;
  TRgbView pixels = decoder.Decode(target.Width, target.Height, scratch);
  if (pixels.Width != target.Width || pixels.Height != target.Height) {
    const TRgbView resized = out.Reserve(target.Width, target.Height);
    ResampleLanczos(pixels, resized);
    std::swap(out, scratch);
    pixels = resized;
  }
  // Converted once fitted: fewer pixels, and the same result within rounding.
  ConvertToSrgb(pixels, facts.iccProfile, facts.greyPixels);
  // The result now lies in scratch.
  if (facts.orientation != TOrientation::Normal) {
    return ApplyOrientation(pixels, facts.orientation, out);
  }
  // No turn was needed, so the swap alone hands the result over in out.
  std::swap(out, scratch);
  return pixels;
}

}  // namespace ssaver
