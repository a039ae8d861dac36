/*
 * Turns monitor rects into one bounding rect and places relative to its corner. Filtering comes
 * first, so a dropped monitor cannot stretch the bounds.
 */
#include "toolkit/Desktop.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ssaver {

TDesktop DesktopOf(const std::vector<TRect>& monitors) {
  TDesktop desktop;
  for (const TRect& m : monitors) {
    if (m.Width <= 0 || m.Height <= 0) continue;
    if (std::find(desktop.Monitors.begin(), desktop.Monitors.end(), m) != desktop.Monitors.end()) {
      continue;
    }
    desktop.Monitors.push_back(m);
  }
  if (desktop.Monitors.empty()) return desktop;
  // 64-bit: an edge may lie past the int range.
  std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
  std::int64_t right = std::numeric_limits<std::int64_t>::min(), bottom = right;
  for (const TRect& m : desktop.Monitors) {
    left = std::min<std::int64_t>(left, m.Left);
    top = std::min<std::int64_t>(top, m.Top);
    right = std::max<std::int64_t>(right, std::int64_t{m.Left} + m.Width);
    bottom = std::max<std::int64_t>(bottom, std::int64_t{m.Top} + m.Height);
  }
  // Caps a length at the largest 32-bit value instead of letting it wrap.
  const auto side = [](std::int64_t length) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(length, std::numeric_limits<std::int32_t>::max()));
  };
  desktop.Bounds = TRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         side(right - left), side(bottom - top)};
  // Bounds' corner becomes the origin. With monitors 1920 wide at -1920 and 0, left is -1920, the
  // bounds are 3840 wide, and the monitors move to 0 and 1920.
  for (TRect& m : desktop.Monitors) {
    m.Left = side(m.Left - left);
    m.Top = side(m.Top - top);
  }
  return desktop;
}

}  // namespace ssaver
