// Which of SDL's video drivers shows the window, and what follows from it.
// Under a Wayland compositor SDL would take XWayland where DISPLAY is set;
// there the compositor places our window as it likes (sway floats it on one
// output) or, unmanaged, gives it no keyboard. Its native Wayland driver
// cannot place windows either, but can have one full-screen window per
// output, which the compositor keeps there and gives input.
#include "toolkit/SdlWindow_sdl.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstring>

namespace ssaver {

namespace {

bool IsWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

}  // namespace

void ChooseVideoDriver() {
  // A driver asked for by name is left as asked.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((asked == nullptr || *asked == '\0') && wayland != nullptr && *wayland != '\0') {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
  }
}

void PrepareVideoDriver() {
  // On X, paint straight into the server's image of the window; a GL
  // renderer would only add threads and memory to show one picture a
  // second. SDL's Wayland driver has no such path: its window surfaces are
  // textures of a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, IsWayland() ? "1" : "0");
}

bool CoversWithWindowPerDisplay() {
  return IsWayland();
}

}  // namespace ssaver
