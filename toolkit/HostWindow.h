// A window that a host made and handed us to show the main form in: a
// screen-saver daemon's window, a lock screen's, a settings dialog's preview.
// We only draw in it. No input is asked for (the host owns keyboard and
// mouse), its size is the host's to change, and when it goes away the loop
// gets a quit event. Each platform adopts its host's windows in its own file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "toolkit/NativeWindow.h"
#include "toolkit/RunPolicy.h"

namespace ssaver {

class TForm;

// Adopts the host's window for form and gives the form its size. Raises
// EDisplayError with the reason when the window cannot be used.
std::unique_ptr<TNativeWindow> AdoptHostWindow(TForm& form, THostWindowId id);

// How much of a host's window is drawn and held, along one axis: a host may
// make its window far larger than the screen, which shows no more of it.
inline std::int32_t VisibleExtent(std::int32_t window, std::int32_t screen) noexcept {
  return std::min(window, screen);
}

}  // namespace ssaver
