// Text drawn into pixels in memory, for TCanvas::TextOut on composed frames:
// the text's coverage is rendered once by the platform's text library (a
// TTextMask: FreeType with the font fontconfig picks for "sans-serif" on
// Linux, GDI on Windows) and laid over the pixels in dark outline, shadow
// and light letters by one portable rule. Seen only by the toolkit's own
// sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/PixelBuffer.h"

namespace ssaver {

// Draws text into region as TCanvas::TextOut describes, letters `height`
// pixels high. False when no font was found (nothing is drawn).
bool DrawTextInto(const TRgbView& region, std::int32_t x, std::int32_t y, std::int32_t height,
                  const std::string& text);

// How much each pixel of a line of text is covered by its letters, 0 to 255.
struct TTextMask {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint8_t> Coverage;  // Width * Height, rows top down
};

// The mask of text (UTF-8; a byte that is not is drawn as a replacement
// character) in bold sans-serif letters `height` pixels high, its top row at
// the line's top, no wider than maxWidth; nothing when no font was found.
std::optional<TTextMask> RenderTextMask(const std::string& text, std::int32_t height,
                                        std::int32_t maxWidth);

}  // namespace ssaver
