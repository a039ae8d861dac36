// The SDL side of the toolkit, seen only by the toolkit's own sources: the
// native window of the main form, its events, its painting, the error box and
// the process set-up they need.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"
#include "toolkit/Events.h"

struct SDL_Window;

namespace ssaver {

class TForm;

// The display cannot be used (none, or SDL cannot start on it).
class EDisplayError : public Exception {
  using Exception::Exception;
};

// Termination signals end the process in every state, a box included; the
// box's helper process goes with us.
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

// The main form's window: borderless and at the display's bounds when the
// form says so, shown, raised and given the input focus.
class TSdlWindow {
 public:
  explicit TSdlWindow(TForm& form);
  ~TSdlWindow();
  TSdlWindow(const TSdlWindow&) = delete;
  TSdlWindow& operator=(const TSdlWindow&) = delete;

  // Waits up to timeoutMs (negative: no limit) for an event. False when none
  // came (also when the wait ended early without one).
  bool WaitEvent(int timeoutMs, TWindowEvent& event);
  // The next pending event, without waiting.
  bool PollEvent(TWindowEvent& event);
  // Fills the window with the form's colour, raises the form's paint event
  // with a canvas over the window, and puts the result on screen.
  void Paint();

  SDL_Window* Handle() const noexcept { return window_; }

 private:
  TForm& form_;
  SDL_Window* window_ = nullptr;
  int displayFd_ = -1;  // the X connection we wait on, when there is one
};

// A modal error box with one OK button; returns when it is dismissed or
// cannot be shown. parent may be null.
void ShowErrorBox(const std::string& title, const std::string& text, const TSdlWindow* parent);

// The descriptor of the X connection a window lives on, or -1 when it is
// not on X.
int DisplayConnectionFd(SDL_Window* window);

// Lets go of the mouse if this process holds it.
void ReleaseMouseCapture();

}  // namespace ssaver
