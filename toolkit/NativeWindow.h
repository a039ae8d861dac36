// The window a form is shown in, as the message loop sees it: a source of
// events and a place to paint. Two kinds stand behind it: a top-level window
// of our own, opened by the platform's window backend (SDL2 on Linux, Win32 on
// Windows, chosen by CMake), and a window that a host made and handed us
// (HostWindow.h). Here too is the rest of what the loop needs of the backend:
// the error box and the process set-up. Seen only by the toolkit's own
// sources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Exception.h"
#include "toolkit/Events.h"

namespace ssaver {

class TForm;

// The display cannot be used (none, or the window cannot be had).
class EDisplayError : public Exception {
  using Exception::Exception;
};

// Termination signals end the process in every state, a box included; the
// box's helper process, where there is one, goes with us.
void PrepareProcessForToolkit();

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

// The main form's window: borderless and covering the screen when the form
// says so, shown, raised and given the input focus. Raises EDisplayError.
std::unique_ptr<TNativeWindow> OpenMainWindow(TForm& form);

// A modal error box with a stop icon and one OK button; returns when it is
// dismissed or cannot be shown. parent may be null.
void ShowErrorBox(const std::string& title, const std::string& text, TNativeWindow* parent);

// Lets go of the mouse if this process holds it.
void ReleaseMouseCapture();

}  // namespace ssaver
