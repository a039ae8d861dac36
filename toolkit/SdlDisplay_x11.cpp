// Apart from SdlWindow_posix.cpp because the X headers' macros (None, Status, ...)
// clash with our names; nothing of ours may be included after them.
#include "toolkit/SdlWindow_posix.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>

namespace ssaver {

int DisplayConnectionFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

}  // namespace ssaver
