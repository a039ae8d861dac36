// A JPEG file without its metadata: the marker segments that describe the
// picture rather than make it up (EXIF and XMP with their GPS position,
// camera and thumbnail, Photoshop's IPTC, comments, makers' own segments)
// are left out, and so is anything after the end of the image (a phone's
// second picture or video). What decoding needs stays, byte for byte: the
// tables, frame, scans and entropy-coded data, APP0 (JFIF), APP2 holding an
// ICC colour profile and APP14 (Adobe, which tells how the colour is
// stored). Not one pixel changes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ssaver {

// Nothing when jpeg does not start with a start-of-image marker or a marker
// segment runs past its end.
std::optional<std::string> WithoutJpegMetadata(std::span<const std::uint8_t> jpeg);

}  // namespace ssaver
