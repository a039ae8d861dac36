// A stand-in for a screen-saver host in the end-to-end tests: makes one
// plain grey window at the geometry given (WxH+X+Y), maps it, prints its id in
// decimal and then only keeps the connection open. Killing it destroys the
// window, as a host does when it is done.
#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char** argv) {
  unsigned width = 0, height = 0;
  int x = 0, y = 0;
  if (argc != 2 || std::sscanf(argv[1], "%ux%u+%d+%d", &width, &height, &x, &y) != 4) {
    std::fprintf(stderr, "usage: %s WxH+X+Y\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  XSetWindowAttributes attributes;
  attributes.background_pixel = 0x404040;  // grey: told apart from the saver's black
  attributes.override_redirect = True;     // placed where asked, with or without a manager
  // Like the hosts, the window listens to the input itself.
  attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0,
                                      CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  XStoreName(display, window, "ssaver-test-host");
  XMapRaised(display, window);
  XSync(display, False);
  std::printf("%lu\n", window);
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}
