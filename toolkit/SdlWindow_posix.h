// The SDL2 backend of the toolkit, seen only by the toolkit's own sources.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/NativeWindow.h"

struct SDL_Window;

namespace ssaver {

class TForm;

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

// The descriptor of the X connection a window lives on, or -1 when it is
// not on X.
int DisplayConnectionFd(SDL_Window* window);

}  // namespace ssaver
