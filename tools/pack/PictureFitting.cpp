/*
 * Parses the --fit box and makes the bytes a picture is stored with. ProcessPicture takes the
 * cheapest route that gives the right result: leave the source alone, strip its metadata, turn it
 * losslessly, or decode and encode it again. Each test rules out one route and falls through to
 * the next. Empty bytes in the result tell the caller to store the source, so a route that changes
 * nothing returns without filling them.
 */
#include "tools/pack/PictureFitting.h"

#include <memory>
#include <optional>
#include <utility>

#include "picture/ColourConversion.h"
#include "picture/Fit.h"
#include "picture/PictureError.h"
#include "picture/jpeg/JpegDateTaken.h"
#include "picture/jpeg/JpegEncoder.h"
#include "picture/jpeg/JpegTransform.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "platform/ScreenSize.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

// The largest side --fit takes: five digits.
constexpr int kMaxFitSide = 99999;

// The JPEG data without its metadata but the date it was taken (takenAt, an
// EXIF date; none when empty), which captions show.
std::string WithDateOnly(std::span<const std::uint8_t> jpeg, const std::string& takenAt) {
  std::optional<std::string> kept = WithOnlyDateTaken(jpeg, takenAt);
  // No value means the markers could not be followed, which is reported as a picture error and not
  // stored as an empty string.
  if (!kept) throw EPicture("its marker segments run past its end");
  return std::move(*kept);
}

std::string WithDateOnly(const std::string& jpeg, const std::string& takenAt) {
  return WithDateOnly({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()}, takenAt);
}

}  // namespace

FitBox ParseFitBox(const std::string& text) {
  if (text == "screen") {
    const std::optional<ScreenSize> screen = CurrentScreenSize();
    if (!screen) throw Exception("--fit screen needs a display, and none answers");
    return {screen->width, screen->height};
  }
  // For "1920x1080" x is 4, which leaves "1920" and "1080" to parse. A side outside 1 to 99999
  // gives no number and ends in the usage error below.
  const std::size_t x = text.find('x');
  if (x != std::string::npos) {
    const std::string_view box(text);
    const std::optional<int> width = ParseNumber(box.substr(0, x), 1, kMaxFitSide);
    const std::optional<int> height = ParseNumber(box.substr(x + 1), 1, kMaxFitSide);
    if (width && height) return {*width, *height};
  }
  throw UsageError("--fit takes WIDTHxHEIGHT (for example 1920x1080) or screen, not " + text);
}

ProcessedPicture ProcessPicture(std::span<const std::byte> source,
                                const PictureProcessing& processing, PixelMemory& memory) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(source.data()),
                                           source.size());
  const bool jpeg = RecognisePicture(data) == TPictureKind::Jpeg;
  // Returns before a decoder is opened, so a JPEG that needs no processing is not checked here.
  if (jpeg && !processing.Any()) return {};
  const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(data);
  const TPictureFacts& facts = decoder->Facts();
  ProcessedPicture result;
  result.turned = facts.orientation != TOrientation::Normal;
  std::optional<TSize> box;
  if (processing.fit) box = TSize{processing.fit->width, processing.fit->height};
  result.scaled = box && NeedsScaling(facts, *box);
  // A picture that needs no scaling is decoded without a box, at its own size.
  if (!result.scaled) box.reset();
  // A colour conversion or a scaling needs decoded pixels, so either one skips both routes that
  // keep the JPEG's coded data.
  if (jpeg && !result.scaled && !NeedsColourConversion(facts.iccProfile, facts.greyPixels)) {
    if (!result.turned) {
      // With keepMetadata the bytes stay empty, which stores the source unchanged. The option has
      // no effect on a turned picture, whose metadata is cut down to the date below.
      if (!processing.keepMetadata) result.bytes = WithDateOnly(data, facts.takenAt);
      return result;
    }
    if (std::optional<std::string> turned = TransformJpegLossless(data, facts.orientation)) {
      result.bytes = WithDateOnly(*turned, facts.takenAt);
      return result;
    }
    // Edge blocks that a lossless turn would cut: decode it whole and turn the pixels.
  }
  const TRgbView upright = DecodeUpright(*decoder, box, memory.out, memory.scratch);
  result.profile = ProfileMatch(facts.iccProfile, facts.greyPixels);
  // Colour keeps its full resolution only where the source had it.
  result.bytes = WithDateOnly(
      EncodeJpeg(upright, processing.quality,
                 facts.fullChroma ? TChromaSampling::Full444 : TChromaSampling::Quarter420),
      facts.takenAt);
  return result;
}

}  // namespace ssaver::tools
