// Pictures are checked before they are bound: a file that is not a JPEG
// would stop the show on an error box every second.
#pragma once

#include <span>
#include <string>

namespace ssaver::tools {

// True when bytes begin with a JPEG header libjpeg reads through (markers up
// to the first scan, with a frame size it accepts).
bool HasJpegHeader(std::span<const std::byte> bytes);

}  // namespace ssaver::tools
