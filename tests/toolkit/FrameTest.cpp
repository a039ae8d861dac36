#include "toolkit/Frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/toolkit/TestCanvas.h"

namespace ssaver {
namespace {

void Paint(TFrame& frame, std::uint8_t value) {
  const TRgbView& v = frame.View();
  for (std::int32_t y = 0; y < v.Height; ++y) std::memset(v.Row(y), value, v.Width * 3);
}

TEST(Frame, BlendsFromOneFrameToTheOtherInFixedPoint) {
  TFrame from, to, out;
  from.Reset(5, 3);
  to.Reset(5, 3);
  out.Reset(5, 3);
  Paint(from, 200);
  Paint(to, 40);
  const std::pair<unsigned, int> cases[] = {{0, 200}, {256, 40}, {128, 120}, {64, 160}, {999, 40}};
  for (const auto& [weight, expected] : cases) {
    out.RegionCanvas({0, 0, 5, 3})->DrawBlended(0, 0, from, to, weight);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 15; ++x) EXPECT_EQ(out.View().Row(y)[x], expected) << weight;
    }
  }
}

// A cross-fade drawn on a canvas lands where Draw puts either frame, clipped
// alike, each pixel the blend of the two, and leaves the rest untouched.
TEST(Frame, ABlendIsDrawnWhereEitherFrameWouldBeAndClippedAlike) {
  TFrame from, to;
  from.Reset(80, 50);  // more rows than a band of the canvas's blending
  to.Reset(80, 50);
  for (std::int32_t y = 0; y < 50; ++y) {
    for (std::int32_t x = 0; x < 240; ++x) {
      from.View().Row(y)[x] = static_cast<std::uint8_t>(x + y);
      to.View().Row(y)[x] = static_cast<std::uint8_t>(255 - x);
    }
  }
  const std::pair<std::int32_t, std::int32_t> places[] = {{0, 0}, {10, 7}, {-5, -9}, {30, 20}};
  for (const auto& [left, top] : places) {
    SCOPED_TRACE(::testing::Message() << left << "," << top);
    testing::TestCanvas canvas(70, 60);
    canvas.DrawBlended(left, top, from, to, 96);
    for (std::int32_t y = 0; y < 60; ++y) {
      for (std::int32_t x = 0; x < 70; ++x) {
        const std::int32_t sx = x - left, sy = y - top;
        const bool inside = sx >= 0 && sx < 80 && sy >= 0 && sy < 50;
        for (int c = 0; c < 3; ++c) {
          // Outside the frames the canvas keeps its black.
          const int expected = inside ? (from.View().Row(sy)[sx * 3 + c] * 160 +
                                         to.View().Row(sy)[sx * 3 + c] * 96 + 128) >>
                                            8
                                      : 0;
          ASSERT_EQ(canvas.At(x, y)[c], expected) << x << "," << y;
        }
      }
    }
  }
}

// A pixel blot drawn at (x, y) of a region canvas.
class Blot final : public TGraphic {
 public:
  Blot() { std::memset(rgb_, 255, sizeof rgb_); }
  bool Empty() const override { return false; }
  std::int32_t Width() const override { return 4; }
  std::int32_t Height() const override { return 4; }
  TRgbPixels Pixels() const override { return {rgb_, 4, 4, 12}; }

 private:
  std::uint8_t rgb_[48];
};

TEST(Frame, ARegionCanvasNeverDrawsOutsideItsRect) {
  TFrame frame;
  frame.Reset(20, 10);
  const TRect monitor{8, 2, 6, 5};
  Blot blot;
  for (const auto& [x, y] : {std::pair{-2, -2}, {4, 3}, {1, 1}}) {
    frame.RegionCanvas(monitor)->Draw(x, y, blot);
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
