/*
 * Checks that DesktopOf finds the smallest rectangle around the monitors and moves each monitor
 * into coordinates that start at that rectangle's top left corner.
 */
#include "toolkit/Desktop.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ssaver {

// GoogleTest finds this by argument-dependent lookup, which does not search the unnamed namespace
// below. A failure then shows a rectangle as, for example, "1280x1024@-1280,56".
void PrintTo(const TRect& r, std::ostream* os) {
  *os << r.Width << "x" << r.Height << "@" << r.Left << "," << r.Top;
}

namespace {

TEST(Desktop, TheWindowCoversEveryMonitorAndEachLiesInItWhereItIs) {
  struct Case {
    const char* name;
    std::vector<TRect> monitors;  // desktop coordinates, primary first
    TRect bounds;
    std::vector<TRect> inWindow;
  };
  // In the third case the left edge is -1280 and the right edge 1920, so the width is 3200 and the
  // primary moves to 0 + 1280 = 1280. Repeated rectangles are listed once, and those with a width
  // or height of zero or less are left out and do not widen the bounds.
  const Case cases[] = {
      {"one monitor", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}},
      {"side by side, of different sizes",
       {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
       {0, 0, 3200, 1080},
       {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
      {"left of the primary, lower",
       {{0, 0, 1920, 1080}, {-1280, 56, 1280, 1024}},
       {-1280, 0, 3200, 1080},
       {{1280, 0, 1920, 1080}, {0, 56, 1280, 1024}}},
      {"above the primary",
       {{0, 0, 1920, 1080}, {320, -1024, 1280, 1024}},
       {0, -1024, 1920, 2104},
       {{0, 1024, 1920, 1080}, {320, 0, 1280, 1024}}},
      {"apart from the origin, with a gap",
       {{100, 50, 800, 600}, {1000, 50, 800, 600}},
       {100, 50, 1700, 600},
       {{0, 0, 800, 600}, {900, 0, 800, 600}}},
      {"a mirror and a monitor of no area",
       {{0, 0, 1024, 768}, {0, 0, 1024, 768}, {1024, 0, 0, 768}, {1024, 0, 800, -1}},
       {0, 0, 1024, 768},
       {{0, 0, 1024, 768}}},
      {"edges past the int range",
       {{2147480000, -2147483000, 3000, 1000}},
       {2147480000, -2147483000, 3000, 1000},
       {{0, 0, 3000, 1000}}},
      {"none", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDesktop desktop = DesktopOf(c.monitors);
    EXPECT_EQ(desktop.Bounds, c.bounds);
    EXPECT_EQ(desktop.Monitors, c.inWindow);
  }
}

}  // namespace
}  // namespace ssaver
