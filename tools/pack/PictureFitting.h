// What bind does to a picture's bytes before they become an entry: scale it
// down into a box and apply its EXIF orientation (re-encoded as a baseline
// JPEG), or turn it upright alone. Pictures that need neither keep their data
// byte for byte but lose their metadata (no GPS position travels into a show),
// unless asked to keep it; without --fit and --orient nothing is touched.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace ssaver::tools {

struct FitBox {
  int width = 0;
  int height = 0;
};

struct PictureProcessing {
  std::optional<FitBox> fit;  // --fit
  bool orient = false;        // --orient: upright without scaling
  int quality = 90;           // of re-encoded pictures
  bool keepMetadata = false;  // --keep-metadata: pictures not re-encoded stay as they are

  bool Any() const { return fit.has_value() || orient; }
};

struct ProcessedPicture {
  std::string bytes;  // empty: store the source bytes as they are
  bool scaled = false;
  bool turned = false;
};

// Raises Exception naming path when the picture cannot be decoded.
ProcessedPicture ProcessPicture(std::span<const std::byte> source, const std::string& path,
                                const PictureProcessing& processing);

// "1920x1080" -> {1920, 1080}; raises UsageError for anything else.
FitBox ParseFitBox(const std::string& text);

}  // namespace ssaver::tools
