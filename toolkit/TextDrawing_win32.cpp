/*
 * Draws nothing on Windows: DrawTextInto answers false for any text.
 */
#include "toolkit/TextDrawing.h"

namespace ssaver {

bool DrawTextInto(const TRgbView&, std::int32_t, std::int32_t, std::int32_t, const std::string&) {
  return false;
}

}  // namespace ssaver
