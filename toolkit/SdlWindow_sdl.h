// The SDL2 backend of the toolkit, seen only by the toolkit's own sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"
#include "toolkit/NativeWindow.h"

struct SDL_Window;
struct SDL_SysWMmsg;
struct SDL_Surface;
union SDL_Event;

namespace ssaver {

class TForm;

// The main form's window: borderless and over every monitor when the form
// says so, shown, raised and given the input focus. A change of monitors
// while it is shown is followed. Where the driver can place a window (X11)
// one window lies over the whole desktop; where it cannot (Wayland) each
// display gets a full-screen window of its own showing its part of the form.
class TSdlWindow final : public TNativeWindow {
 public:
  explicit TSdlWindow(TForm& form);
  ~TSdlWindow() override;

  bool WaitEvent(int timeoutMs, TWindowEvent& event) override;
  bool PollEvent(TWindowEvent& event) override;
  void Paint() override;

  // The first (the primary display's) window: the parent of boxes.
  SDL_Window* Handle() const noexcept { return panes_.front().Window; }

 private:
  // One SDL window and the part of the form's client area it shows.
  struct TPane {
    SDL_Window* Window = nullptr;
    TRect Area;
    // The surface the last paint wrote, and its size.
    SDL_Surface* Painted = nullptr;
    TRect PaintedSize;
  };

  SDL_Window* OpenWindow(int x, int y, int width, int height, std::uint32_t flags);
  // Puts the window over the desktop and tells the form its monitors.
  void CoverDesktop();
  // Gives each display a full-screen window and tells the form its monitors.
  void CoverEachDisplay();
  void ClosePanes() noexcept;
  TWindowEvent Take(const SDL_Event& e);
  // The offset of an event's window in the form's client area.
  TRect AreaOf(std::uint32_t windowId) const;

  TForm& form_;
  std::vector<TPane> panes_;
  bool covering_ = false;    // over the desktop, following its monitors
  bool perDisplay_ = false;  // a window per display instead of one over all
  int displayFd_ = -1;       // the X connection we wait on, when there is one
  int displayEvents_ = -1;   // the X server's first event number of monitor changes
  // The last paint ended well and nothing since made the screen lose it.
  bool intact_ = false;
  std::vector<std::uint8_t> line_;  // a blended row, kept from paint to paint
};

// The runtime choice of SDL's video driver (SdlVideoDriver_sdl.cpp).

// Before SDL's video starts: prefers the native Wayland driver in a Wayland
// session, unless SDL_VIDEODRIVER names one.
void ChooseVideoDriver();
// After it started: the hints the chosen driver needs.
void PrepareVideoDriver();
// Whether covering the desktop takes a full-screen window per display: the
// driver cannot place windows.
bool CoversWithWindowPerDisplay();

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
