// Text drawn into pixels in memory, for TCanvas::TextOut on composed frames.
// Linux draws with FreeType from the font fontconfig picks for "sans-serif"
// (TextDrawing_freetype.cpp); Windows has no text drawing yet and draws
// nothing. Seen only by the toolkit's own sources.
#pragma once

#include <cstdint>
#include <string>

#include "picture/PixelBuffer.h"

namespace ssaver {

// Draws text into region as TCanvas::TextOut describes, letters `height`
// pixels high. False when no font was found (nothing is drawn).
bool DrawTextInto(const TRgbView& region, std::int32_t x, std::int32_t y, std::int32_t height,
                  const std::string& text);

}  // namespace ssaver
