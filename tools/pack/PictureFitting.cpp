#include "tools/pack/PictureFitting.h"

#include <utility>

#include "picture/Fit.h"
#include "picture/JpegDecoder.h"
#include "picture/JpegEncoder.h"
#include "picture/JpegTransform.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "platform/ScreenSize.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

// The largest side --fit takes: five digits.
constexpr int kMaxFitSide = 99999;

// Working memory of one thread, kept from picture to picture.
struct PixelMemory {
  TPixelBuffer out;
  TPixelBuffer scratch;
};

std::string Encode(const TRgbView& pixels, TChroma source, int quality) {
  // Colour keeps its full resolution only where the source had it.
  const TChromaSampling sampling =
      source == TChroma::Full444 ? TChromaSampling::Full444 : TChromaSampling::Quarter420;
  return EncodeJpeg(pixels, quality, sampling);
}

}  // namespace

FitBox ParseFitBox(const std::string& text) {
  if (text == "screen") {
    const std::optional<ScreenSize> screen = CurrentScreenSize();
    if (!screen) throw Exception("--fit screen needs a display, and none answers");
    return {screen->width, screen->height};
  }
  const std::size_t x = text.find('x');
  if (x != std::string::npos) {
    const std::string_view box(text);
    const std::optional<int> width = ParseNumber(box.substr(0, x), 1, kMaxFitSide);
    const std::optional<int> height = ParseNumber(box.substr(x + 1), 1, kMaxFitSide);
    if (width && height) return {*width, *height};
  }
  throw UsageError("--fit takes WIDTHxHEIGHT (for example 1920x1080) or screen, not " + text);
}

ProcessedPicture ProcessPicture(std::span<const std::byte> source, const std::string& path,
                                const PictureProcessing& processing) {
  if (!processing.Any()) return {};
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(source.data()),
                                           source.size());
  thread_local PixelMemory memory;
  try {
    TJpegDecoder decoder(data);
    const TOrientation orientation = decoder.Orientation();
    ProcessedPicture result;
    result.turned = orientation != TOrientation::Normal;
    if (processing.fit) {
      const TSize box{processing.fit->width, processing.fit->height};
      if (NeedsScaling(decoder, box)) {
        result.scaled = true;
        const TRgbView fitted = DecodeFitted(decoder, box, memory.out, memory.scratch);
        result.bytes = Encode(fitted, decoder.Chroma(), processing.quality);
        return result;
      }
    }
    if (!result.turned) return result;
    if (std::optional<std::string> turned = TransformJpegLossless(data, orientation)) {
      result.bytes = std::move(*turned);
      return result;
    }
    // Edge blocks that a lossless turn would cut: decode it whole and turn the pixels.
    const TRgbView whole = decoder.DecodeScaled(8, memory.scratch);
    const TRgbView upright = ApplyOrientation(whole, orientation, memory.out);
    result.bytes = Encode(upright, decoder.Chroma(), processing.quality);
    return result;
  } catch (const EJPEG& e) {
    throw Exception(FormatText("Cannot read picture %s: %s", path.c_str(), e.Message().c_str()));
  }
}

}  // namespace ssaver::tools
