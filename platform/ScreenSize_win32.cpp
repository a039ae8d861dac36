#include <windows.h>

#include "platform/ScreenSize.h"

namespace ssaver {

// The primary monitor, as the system tells every program; no window needed.
std::optional<ScreenSize> CurrentScreenSize() {
  const ScreenSize size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

}  // namespace ssaver
