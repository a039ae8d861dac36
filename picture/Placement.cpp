/*
 * Works out where a picture lands on a surface, treating the horizontal and vertical axes
 * independently with the same clipping rule.
 */
#include "picture/Placement.h"

#include <algorithm>

namespace ssaver {

std::int32_t CentredOrigin(std::int32_t box, std::int32_t size) noexcept {
  // Widened before subtracting, since a large box less a negative size could overflow 32 bits.
  return static_cast<std::int32_t>((static_cast<std::int64_t>(box) - size) / 2);
}

TVisiblePart VisiblePart(std::int64_t X, std::int64_t Y, std::int32_t pictureWidth,
                         std::int32_t pictureHeight, std::int32_t surfaceWidth,
                         std::int32_t surfaceHeight) {
  // 64-bit, so a picture placed near the edge of the int range cannot overflow.
  const auto axis = [](std::int64_t at, std::int64_t length, std::int64_t surface,
                       std::int32_t& source, std::int32_t& dest, std::int32_t& extent) {
    // For a length of 100 at -20 on a surface of 50, first is 0 and last is 50: source 20, dest 0,
    // extent 50.
    const std::int64_t first = std::max<std::int64_t>(at, 0);
    const std::int64_t last = std::min<std::int64_t>(at + length, surface);
    if (length <= 0 || last <= first) {
      source = dest = extent = 0;
      return;
    }
    source = static_cast<std::int32_t>(first - at);
    dest = static_cast<std::int32_t>(first);
    extent = static_cast<std::int32_t>(last - first);
  };
  TVisiblePart part;
  axis(X, pictureWidth, surfaceWidth, part.SourceX, part.DestX, part.Width);
  axis(Y, pictureHeight, surfaceHeight, part.SourceY, part.DestY, part.Height);
  // One axis may overlap while the other does not; all fields are then reset to zero together.
  if (part.Empty()) return TVisiblePart{};
  return part;
}

}  // namespace ssaver
