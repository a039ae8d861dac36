// The window a form is shown in, as the message loop sees it: a source of
// events and a place to paint. Two kinds stand behind it: a top-level window
// of our own (SdlWindow.h) and a window that a host made and handed us
// (HostWindow.h). Seen only by the toolkit's own sources.
#pragma once

#include <cstdint>

#include "platform/Exception.h"
#include "toolkit/Events.h"

namespace ssaver {

// The display cannot be used (none, or the window cannot be had).
class EDisplayError : public Exception {
  using Exception::Exception;
};

// What the loop needs to know of one native event.
struct TWindowEvent {
  enum class Kind : std::uint8_t { None, Quit, KeyDown, MouseDown, MouseMove, Exposed, Resized };
  Kind kind = Kind::None;
  std::uint16_t key = 0;
  TMouseButton button = TMouseButton::Left;
  TShiftState shift;
  std::int32_t x = 0;  // position, or the new size for Resized
  std::int32_t y = 0;
};

class TNativeWindow {
 public:
  TNativeWindow() = default;
  TNativeWindow(const TNativeWindow&) = delete;
  TNativeWindow& operator=(const TNativeWindow&) = delete;
  virtual ~TNativeWindow() = default;

  // Waits up to timeoutMs (negative: no limit) for an event. False when none
  // came (also when the wait ended early without one).
  virtual bool WaitEvent(int timeoutMs, TWindowEvent& event) = 0;
  // The next pending event, without waiting.
  virtual bool PollEvent(TWindowEvent& event) = 0;
  // Fills the window with the form's colour, raises the form's paint event
  // with a canvas over the window, and puts the result on screen.
  virtual void Paint() = 0;
};

}  // namespace ssaver
