// EXIF metadata, as a JPEG APP1 segment or another format's EXIF block
// holds it, read with libexif without letting it add, fix or drop anything.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/Orientation.h"

namespace ssaver {

// The orientation in an APP1 segment's payload ("Exif\0\0" and a TIFF
// structure); Normal when the payload holds none or is not readable EXIF.
TOrientation ExifOrientation(std::span<const std::uint8_t> app1);

namespace picture_detail {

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

}  // namespace picture_detail
}  // namespace ssaver
