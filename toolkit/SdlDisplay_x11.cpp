// Apart from SdlWindow_sdl.cpp because the X headers' macros (None, Status, ...)
// clash with our names; nothing of ours may be included after them.
#include "toolkit/SdlWindow_sdl.h"

#include <algorithm>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>

namespace ssaver {

namespace {

Display* XDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

// RandR 1.5, the first with monitors.
bool HasMonitors(Display* display, int* eventBase = nullptr) {
  int events = 0, errors = 0, major = 0, minor = 0;
  if (XRRQueryExtension(display, &events, &errors) == 0) return false;
  if (XRRQueryVersion(display, &major, &minor) == 0) return false;
  if (eventBase != nullptr) *eventBase = events;
  return major > 1 || (major == 1 && minor >= 5);
}

}  // namespace

int DisplayConnectionFd(SDL_Window* window) {
  Display* display = XDisplayOf(window);
  return display != nullptr ? ConnectionNumber(display) : -1;
}

std::vector<TRect> DisplayMonitors(SDL_Window* window) {
  std::vector<TRect> monitors;
  Display* display = XDisplayOf(window);
  if (display == nullptr || !HasMonitors(display)) return monitors;
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (info == nullptr) return monitors;
  const auto primary =
      std::find_if(info, info + count, [](const XRRMonitorInfo& m) { return m.primary != 0; });
  if (primary != info + count) std::rotate(info, primary, primary + 1);
  for (int i = 0; i < count; ++i) {
    monitors.push_back(TRect{info[i].x, info[i].y, info[i].width, info[i].height});
  }
  XRRFreeMonitors(info);
  return monitors;
}

int WatchDisplayChanges(SDL_Window* window) {
  Display* display = XDisplayOf(window);
  int eventBase = 0;
  if (display == nullptr || !HasMonitors(display, &eventBase)) return -1;
  // The output and CRTC notices too: SDL follows its displays through them.
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return eventBase;
}

bool IsDisplayChange(const SDL_SysWMmsg& message, int eventBase) {
  if (message.subsystem != SDL_SYSWM_X11 || eventBase < 0) return false;
  XEvent event = message.msg.x11.event;
  // A new screen size comes as one notice (which keeps Xlib's idea of the
  // size right), a CRTC or output that changes as the other.
  if (event.type == eventBase + RRScreenChangeNotify) {
    XRRUpdateConfiguration(&event);
    return true;
  }
  return event.type == eventBase + RRNotify;
}

}  // namespace ssaver
