// The two things read from a picture's EXIF block whatever the format that
// carries it: how it is to be turned and when it was taken.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/Orientation.h"

namespace ssaver {

struct TExifFacts {
  TOrientation Orientation = TOrientation::Normal;
  // DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), else DateTimeDigitized, else
  // DateTime; empty when there is none or it is blank.
  std::string TakenAt;
};

// Reads an EXIF block: "Exif\0\0" and a TIFF structure (as a JPEG APP1
// segment holds it), or the TIFF structure alone (PNG eXIf, WebP EXIF, HEIF
// Exif item). Whatever cannot be read gives the defaults.
TExifFacts ReadExifFacts(std::span<const std::uint8_t> exif);

}  // namespace ssaver
