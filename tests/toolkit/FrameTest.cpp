#include "toolkit/Frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "tests/toolkit/TestSurface.h"

namespace ssaver {
namespace {

void Paint(TFrame& frame, std::uint8_t value) {
  const TRgbView& v = frame.View();
  for (std::int32_t y = 0; y < v.Height; ++y) std::memset(v.Row(y), value, v.Width * 3);
}

TEST(WindowSurface, BlendsFromOneFrameToTheOtherInFixedPoint) {
  TFrame from, to;
  from.Reset(5, 3);
  to.Reset(5, 3);
  Paint(from, 200);
  Paint(to, 40);
  const std::pair<unsigned, int> cases[] = {{0, 200}, {256, 40}, {128, 120}, {64, 160}, {999, 40}};
  for (const auto& [weight, expected] : cases) {
    testing::TestSurface surface(5, 3);
    surface.PresentBlend(from, to, weight);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(surface.At(x, y)[0], expected) << weight;
    }
  }
}

// A frame and a cross-fade are shown from the surface's top-left corner,
// clipped alike, each pixel of a fade the blend of the two, the rest
// untouched; frames of two sizes are not blended.
TEST(WindowSurface, PresentsFramesAndTheirBlendClippedAlike) {
  TFrame from, to;
  from.Reset(80, 50);  // more rows than a band of the default blend
  to.Reset(80, 50);
  for (std::int32_t y = 0; y < 50; ++y) {
    for (std::int32_t x = 0; x < 240; ++x) {
      from.View().Row(y)[x] = static_cast<std::uint8_t>(x + y);
      to.View().Row(y)[x] = static_cast<std::uint8_t>(255 - x);
    }
  }
  for (const auto& [width, height] : {std::pair{70, 60}, {80, 50}, {100, 30}}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    testing::TestSurface shown(width, height), faded(width, height);
    shown.Present(to);
    faded.PresentBlend(from, to, 96);
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        const bool inside = x < 80 && y < 50;
        for (int c = 0; c < 3; ++c) {
          // Outside the frames the surface keeps its black.
          const int a = inside ? from.View().Row(y)[x * 3 + c] : 0;
          const int b = inside ? to.View().Row(y)[x * 3 + c] : 0;
          ASSERT_EQ(shown.At(x, y)[c], b) << x << "," << y;
          ASSERT_EQ(faded.At(x, y)[c], inside ? (a * 160 + b * 96 + 128) >> 8 : 0) << x << "," << y;
        }
      }
    }
  }
  TFrame smaller;
  smaller.Reset(80, 49);
  testing::TestSurface surface(80, 50);
  surface.PresentBlend(from, smaller, 96);
  EXPECT_EQ(surface.copies(), 0);
}

TEST(FadeArea, IsTheBoundsOfThePixelsWhereTheFramesDiffer) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> changed;  // pixels of `to` changed
    int channel;                                                 // the byte of each changed
    TRect expected;
  };
  const Case cases[] = {
      {"none", {}, 0, TRect{}},
      {"the first pixel", {{0, 0}}, 0, {0, 0, 1, 1}},
      {"the last pixel, its blue", {{39, 29}}, 2, {39, 29, 1, 1}},
      {"one green byte inside", {{5, 7}}, 1, {5, 7, 1, 1}},
      {"two apart", {{20, 10}, {3, 4}}, 0, {3, 4, 18, 7}},
      {"a column and a row", {{0, 12}, {39, 12}, {17, 0}, {17, 29}}, 2, {0, 0, 40, 30}},
  };
  TFrame from, to;
  from.Reset(40, 30);
  for (std::int32_t y = 0; y < 30; ++y) {
    for (std::int32_t x = 0; x < 120; ++x) from.View().Row(y)[x] = static_cast<std::uint8_t>(x ^ y);
  }
  for (const Case& c : cases) {
    to.Reset(40, 30);
    for (std::int32_t y = 0; y < 30; ++y) std::memcpy(to.View().Row(y), from.View().Row(y), 120);
    for (const auto& [x, y] : c.changed) to.View().Row(y)[x * 3 + c.channel] ^= 0x40;
    EXPECT_EQ(FadeArea(from, to), c.expected) << c.name;
  }
  TFrame other;
  other.Reset(30, 45);
  EXPECT_EQ(FadeArea(from, other), (TRect{0, 0, 40, 45}));
}

// A surface that holds its last paint gets only the changed part of a
// blend; any other gets all of it, the same where the frames agree.
TEST(WindowSurface, AKeptSurfaceGetsOnlyTheChangedPartOfABlend) {
  TFrame from, to;
  from.Reset(80, 50);
  to.Reset(80, 50);
  const TRect changed{10, 40, 60, 10};  // down to the frames' last row
  for (std::int32_t y = 0; y < 50; ++y) {
    for (std::int32_t x = 0; x < 80; ++x) {
      const bool inside = x >= changed.Left && x < changed.Left + changed.Width && y >= changed.Top;
      for (int c = 0; c < 3; ++c) {
        from.View().Row(y)[x * 3 + c] = static_cast<std::uint8_t>(x + y + c);
        to.View().Row(y)[x * 3 + c] = static_cast<std::uint8_t>(inside ? 255 - x : x + y + c);
      }
    }
  }
  ASSERT_EQ(FadeArea(from, to), changed);
  for (const bool kept : {false, true}) {
    // Smaller than the frames: the changed part is clipped too.
    testing::TestSurface surface(75, 48);
    surface.kept = kept;
    surface.PresentBlend(from, to, 96, changed);
    for (std::int32_t y = 0; y < 48; ++y) {
      for (std::int32_t x = 0; x < 75; ++x) {
        const bool inside =
            x >= changed.Left && x < changed.Left + changed.Width && y >= changed.Top;
        for (int c = 0; c < 3; ++c) {
          const int a = from.View().Row(y)[x * 3 + c];
          const int b = to.View().Row(y)[x * 3 + c];
          const int expected = kept && !inside ? 0 : (a * 160 + b * 96 + 128) >> 8;
          ASSERT_EQ(surface.At(x, y)[c], expected) << (kept ? "kept " : "") << x << "," << y;
        }
      }
    }
  }
  // Nothing changed: a kept surface gets nothing.
  testing::TestSurface surface(80, 50);
  surface.kept = true;
  surface.PresentBlend(from, from, 96, FadeArea(from, from));
  EXPECT_EQ(surface.copies(), 0);
}

// A white 4x4 pixel blot drawn at (x, y) of a region canvas.
struct Blot {
  Blot() { std::memset(rgb, 255, sizeof rgb); }
  TRgbPixels Pixels() const { return {rgb, 4, 4, 12}; }
  std::uint8_t rgb[48];
};

TEST(Frame, ARegionCanvasNeverDrawsOutsideItsRect) {
  TFrame frame;
  frame.Reset(20, 10);
  const TRect monitor{8, 2, 6, 5};
  Blot blot;
  for (const auto& [x, y] : {std::pair{-2, -2}, {4, 3}, {1, 1}}) {
    frame.RegionCanvas(monitor)->Draw(x, y, blot.Pixels());
  }
  for (std::int32_t y = 0; y < 10; ++y) {
    for (std::int32_t x = 0; x < 20; ++x) {
      const bool inside = x >= 8 && x < 14 && y >= 2 && y < 7;
      if (!inside) {
        EXPECT_EQ(frame.View().Row(y)[x * 3], 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(frame.View().Row(2)[8 * 3], 255);   // the blot at (-2, -2) reaches the corner
  EXPECT_EQ(frame.View().Row(6)[13 * 3], 255);  // the one at (4, 3) the far corner
}

}  // namespace
}  // namespace ssaver
