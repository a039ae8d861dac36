// Turning a JPEG file upright without decoding it: libjpeg-turbo's lossless
// transform moves the DCT blocks, so not one pixel changes. It works only
// where the transform keeps every edge block whole (a picture whose sides are
// whole MCUs always qualifies); otherwise the caller decodes and re-encodes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/Orientation.h"

namespace ssaver {

// The file turned by orientation, with every marker but the frame's dropped
// (no EXIF travels along, so no orientation tag turns it twice). Nothing when
// the transform would lose edge pixels or the file cannot be transformed.
std::optional<std::string> TransformJpegLossless(std::span<const std::uint8_t> jpeg,
                                                 TOrientation orientation);

}  // namespace ssaver
