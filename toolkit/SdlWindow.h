// The SDL side of the toolkit, seen only by the toolkit's own sources: the
// native window of the main form, its events, its painting, the error box and
// the process set-up they need.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/NativeWindow.h"

struct SDL_Window;

namespace ssaver {

class TForm;

// Termination signals end the process in every state, a box included; the
// box's helper process goes with us.
void PrepareProcessForToolkit();

// The main form's window: borderless and at the display's bounds when the
// form says so, shown, raised and given the input focus.
class TSdlWindow final : public TNativeWindow {
 public:
  explicit TSdlWindow(TForm& form);
  ~TSdlWindow() override;

  bool WaitEvent(int timeoutMs, TWindowEvent& event) override;
  bool PollEvent(TWindowEvent& event) override;
  void Paint() override;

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
