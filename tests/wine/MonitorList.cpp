// Prints the monitors Windows sees, one "X,Y WxH" line each in the order
// EnumDisplayMonitors gives them, then the virtual screen as
// "virtual X,Y WxH".
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintMonitor(HMONITOR, HDC, LPRECT rect, LPARAM) {
  std::printf("%ld,%ld %ldx%ld\n", rect->left, rect->top, rect->right - rect->left,
              rect->bottom - rect->top);
  return TRUE;
}

}  // namespace

int main() {
  ::EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
  std::printf("virtual %d,%d %dx%d\n", ::GetSystemMetrics(SM_XVIRTUALSCREEN),
              ::GetSystemMetrics(SM_YVIRTUALSCREEN), ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
              ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  return 0;
}
