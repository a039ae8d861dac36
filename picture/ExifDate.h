// When a photo was taken, as its camera wrote it in EXIF, read with libexif.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ssaver {

// From an APP1 segment's payload ("Exif\0\0" and a TIFF structure): the
// DateTimeOriginal text ("YYYY:MM:DD HH:MM:SS"), else DateTimeDigitized,
// else DateTime; empty when none is there or it is blank (a camera
// without a clock writes blanks or zeros).
std::string ExifDateTaken(std::span<const std::uint8_t> app1);

// "YYYY:MM:DD ..." as "YYYY-MM-DD"; empty for anything else.
std::string DayOfDateTaken(const std::string& takenAt);

}  // namespace ssaver
