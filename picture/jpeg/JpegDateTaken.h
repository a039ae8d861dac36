// The date a JPEG picture was taken, the one piece of its EXIF that a
// fitted picture keeps: captions show it, and nothing else (no GPS position,
// no camera, no thumbnail) travels into a show. Plain bytes in and out, no
// decoder: the browser's maker uses it too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ssaver {

// jpeg without its metadata (picture/jpeg/JpegMetadata.h) and, when takenAt
// is an EXIF date ("YYYY:MM:DD hh:mm:ss"), with an EXIF segment that holds
// that date as DateTimeOriginal and nothing else, right after the start of
// the image and any JFIF segment. Nothing when jpeg is not a JPEG file whose
// marker segments can be walked.
std::optional<std::string> WithOnlyDateTaken(std::span<const std::uint8_t> jpeg,
                                             const std::string& takenAt);

}  // namespace ssaver
