// The SDL2 backend of the toolkit, seen only by the toolkit's own sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"
#include "toolkit/NativeWindow.h"

struct SDL_Window;
struct SDL_SysWMmsg;
union SDL_Event;

namespace ssaver {

class TForm;

// The main form's window: borderless and over every monitor when the form
// says so, shown, raised and given the input focus. A change of monitors
// while it is shown is followed.
class TSdlWindow final : public TNativeWindow {
 public:
  explicit TSdlWindow(TForm& form);
  ~TSdlWindow() override;

  bool WaitEvent(int timeoutMs, TWindowEvent& event) override;
  bool PollEvent(TWindowEvent& event) override;
  void Paint() override;

  SDL_Window* Handle() const noexcept { return window_; }

 private:
  // Puts the window over the desktop and tells the form its monitors.
  void CoverDesktop();
  TWindowEvent Take(const SDL_Event& e);

  TForm& form_;
  SDL_Window* window_ = nullptr;
  bool covering_ = false;   // over the desktop, following its monitors
  int displayFd_ = -1;      // the X connection we wait on, when there is one
  int displayEvents_ = -1;  // the X server's first event number of monitor changes
};

// What the X side offers (SdlDisplay_x11.cpp); every answer is "none" when
// the window is not on X.

// The descriptor of the window's X connection, or -1.
int DisplayConnectionFd(SDL_Window* window);
// Each monitor's bounds in the X screen's coordinates, primary first: the
// server's RandR monitors, which are also what `xrandr --setmonitor` splits
// an output into (SDL sees only whole outputs). Empty when there are none.
std::vector<TRect> DisplayMonitors(SDL_Window* window);
// Asks for the server's notices of a change of screen layout, delivered as
// window-system events; the number IsDisplayChange needs, or -1.
int WatchDisplayChanges(SDL_Window* window);
// Whether a window-system event is such a notice.
bool IsDisplayChange(const SDL_SysWMmsg& message, int eventBase);

}  // namespace ssaver
