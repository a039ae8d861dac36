// What bind does to a picture's bytes before they become an entry. A picture
// of another format than JPEG always becomes a baseline JPEG: upright, in
// sRGB, fitted when asked. A JPEG picture is scaled down into a box and
// turned upright (re-encoded), or turned upright alone, and converted to sRGB
// when its ICC profile is of another space (re-encoded even when it fits and
// is upright). Under --fit or --orient a JPEG picture that needs none of this
// keeps its data byte for byte but loses its metadata unless asked to keep
// it; without them every JPEG picture stays as it is. What loses its
// metadata or is made anew keeps one piece of it, the date it was taken, in
// an EXIF block of its own, so that captions can show it; no GPS position,
// camera or thumbnail travels into a show.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "picture/ColourConversion.h"
#include "picture/PixelBuffer.h"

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
  // The pixels were decoded and their colour profile, for the other kind of
  // pixels, was ignored.
  TProfileMatch profile = TProfileMatch::Matches;
};

// Working memory of one worker, kept from picture to picture. The worker
// owns it: a thread_local one would be freed at the thread's end, where
// mingw-w64 may already have released the thread's storage.
struct PixelMemory {
  TPixelBuffer out;
  TPixelBuffer scratch;
};

// Raises EPicture with the decoder's reason when the picture cannot be read.
ProcessedPicture ProcessPicture(std::span<const std::byte> source,
                                const PictureProcessing& processing, PixelMemory& memory);

// "1920x1080" -> {1920, 1080}; raises UsageError for anything else.
FitBox ParseFitBox(const std::string& text);

}  // namespace ssaver::tools
