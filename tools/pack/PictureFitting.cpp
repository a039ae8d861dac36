#include "tools/pack/PictureFitting.h"

#include <cstdlib>
#include <utility>

#include "picture/Fit.h"
#include "picture/JpegDecoder.h"
#include "picture/JpegEncoder.h"
#include "picture/JpegMetadata.h"
#include "picture/JpegTransform.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/ScreenSize.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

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

// The picture's data as it is, without its metadata.
std::string Stripped(std::span<const std::uint8_t> data, const std::string& path) {
  std::optional<std::string> stripped = WithoutJpegMetadata(data);
  if (!stripped) {
    throw Exception(
        FormatText("Cannot read picture %s: its marker segments run past its end", path.c_str()));
  }
  return std::move(*stripped);
}

}  // namespace

FitBox ParseFitBox(const std::string& text) {
  if (text == "screen") {
    const std::optional<ScreenSize> screen = CurrentScreenSize();
    if (!screen) throw Exception("--fit screen needs a display, and none answers");
    return {screen->width, screen->height};
  }
  const std::size_t x = text.find('x');
  const auto number = [&](const std::string& digits) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return 0;
    }
    return std::atoi(digits.c_str());
  };
  if (x != std::string::npos) {
    const FitBox box{number(text.substr(0, x)), number(text.substr(x + 1))};
    if (box.width > 0 && box.height > 0) return box;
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
    if (!result.turned) {
      if (!processing.keepMetadata) result.bytes = Stripped(data, path);
      return result;
    }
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
