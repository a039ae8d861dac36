// How the main form runs, chosen once before the message loop: in which
// window, whether input reaches the form, where reports go.
#pragma once

#include <cstdint>
#include <optional>

namespace ssaver {

// A host's window as the platform names it (an X window id, a window handle).
using THostWindowId = std::uint64_t;

// Which window the main form is shown in, who gets the input and where
// reports go; the default is a window of our own, input to the form, boxes.
struct TRunPolicy {
  // The host's window; nothing: a window of our own covering the screen.
  std::optional<THostWindowId> HostWindow;
  bool InputReachesForm = true;
  // Reports open the error box besides their line on standard error.
  bool ReportsInBox = true;

  // A host's window: its input and its screen are the host's.
  static TRunPolicy InHostWindow(THostWindowId window) { return {window, false, false}; }
};

}  // namespace ssaver
