// The size of the screen the user sits at, for tools that fit pictures to it
// without opening a window of their own.
#pragma once

#include <optional>

namespace ssaver {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The size of the default screen of the user's display, or nothing when no
// display answers. The window system's library is loaded only for the call,
// so a program that asks needs no window system to start.
std::optional<ScreenSize> CurrentScreenSize();

}  // namespace ssaver
