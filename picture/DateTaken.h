// The day a picture was taken, as a caption shows it.
#pragma once

#include <string>

namespace ssaver {

// EXIF's "YYYY:MM:DD hh:mm:ss" as "YYYY-MM-DD"; empty for anything else.
std::string DayOfDateTaken(const std::string& takenAt);

}  // namespace ssaver
