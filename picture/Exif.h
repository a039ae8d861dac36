// EXIF metadata: found among the markers libjpeg saved (or in another
// format's EXIF block), read with libexif without letting it add, fix or drop
// anything. Internal to picture/.
#pragma once

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <span>
#include <string>

#include <jpeglib.h>

#include "picture/Orientation.h"

namespace ssaver::jpeg_detail {

// The payload ("Exif\0\0" and a TIFF structure) of the first APP1 segment
// that holds EXIF among saved markers; empty when there is none.
std::span<const std::uint8_t> FirstExifPayload(jpeg_saved_marker_ptr markers) noexcept;

struct ExifFacts {
  TOrientation orientation = TOrientation::Normal;
  // DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), else DateTimeDigitized, else
  // DateTime; empty when none holds a date (cameras without a clock write
  // blanks or zeros).
  std::string takenAt;
};

// What payload says; the defaults where it says nothing or is not readable.
// The payload may also be the TIFF structure alone, as PNG eXIf, WebP EXIF
// and the HEIF Exif item hold it.
ExifFacts ReadExifFacts(std::span<const std::uint8_t> payload);

}  // namespace ssaver::jpeg_detail
