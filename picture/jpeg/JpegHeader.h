// What a JPEG file's marker segments before its first scan say, read from
// plain bytes without a decoder (the browser's maker reads them too): the
// EXIF payload, whether an ICC colour profile comes along, and the stored
// size of the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ssaver {

// The payload ("Exif\0\0" and a TIFF structure) of the first APP1 segment
// that holds EXIF before the first scan; empty when there is none or the
// marker segments before it run past the end.
std::span<const std::uint8_t> JpegExifPayload(std::span<const std::uint8_t> jpeg);

// Whether an APP2 segment before the first scan holds (a part of) an ICC
// colour profile: the picture's colours are then not taken as sRGB.
bool JpegCarriesIccProfile(std::span<const std::uint8_t> jpeg);

struct TJpegFrameSize {
  std::int32_t Width = 0;  // as stored, before any EXIF orientation
  std::int32_t Height = 0;
};

// The size in the first frame header (SOF0 to SOF15); nothing when there is
// none before the first scan, it is cut short or a side is 0.
std::optional<TJpegFrameSize> JpegFrameSize(std::span<const std::uint8_t> jpeg);

}  // namespace ssaver
