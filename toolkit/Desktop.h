// The desktop a full-screen window covers: every monitor, whatever their
// sizes and places (side by side, stacked, left of or above the primary one
// at negative coordinates). The window backends ask their system for each
// monitor's bounds in desktop coordinates and get here the window's bounds
// and each monitor's part of the window.
#pragma once

#include <vector>

#include "toolkit/Graphics.h"

namespace ssaver {

struct TDesktop {
  TRect Bounds;                 // the smallest rect over every monitor, in desktop coordinates
  std::vector<TRect> Monitors;  // each relative to Bounds' top-left corner, primary first
};

// From each monitor's bounds in desktop coordinates, primary first. A monitor
// of no area is left out, and one given again at the same bounds (a mirror)
// counts once. No monitor left: empty Monitors, empty Bounds.
TDesktop DesktopOf(const std::vector<TRect>& monitors);

}  // namespace ssaver
