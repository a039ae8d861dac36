/*
 * Checks the clipping arithmetic, the canvas drawing that must respect it, and the fixed-point
 * blend of two rows. The drawing tests use a picture whose bytes spell out their own coordinates,
 * so a pixel read back from the test canvas tells which source pixel landed there, and a third
 * byte of 7 tells drawn from untouched. The canvas also counts its copies, which shows when
 * nothing was sent to it. The blend test works out the rule one byte at a time and compares.
 */
#include "toolkit/Graphics.h"

#include "tests/toolkit/TestCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ssaver {
namespace {

TEST(VisiblePart, ClipsThePictureToTheSurface) {
  struct Case {
    const char* name;
    std::int32_t x, y, w, h;  // picture placed at (x, y), w x h
    TVisiblePart expected;    // on a 100 x 50 surface
  };
  // Cutting the left or top moves the source start, cutting the right or bottom only shrinks the
  // size. At x = -15 with width 20, 15 columns are lost, so the source starts at 15, the
  // destination at 0 and 5 columns remain. In the last row 2147483000 + 65500 does not fit 32
  // signed bits, so the right edge must not be formed in that type.
  const Case cases[] = {
      {"inside", 10, 5, 20, 10, {0, 0, 10, 5, 20, 10}},
      {"exactly the surface", 0, 0, 100, 50, {0, 0, 0, 0, 100, 50}},
      {"wider and taller, centred", -1, -3, 103, 57, {1, 3, 0, 0, 100, 50}},
      {"off the right and bottom", 90, 45, 20, 10, {0, 0, 90, 45, 10, 5}},
      {"off the left and top", -15, -8, 20, 10, {15, 8, 0, 0, 5, 2}},
      {"wholly left", -20, 0, 20, 10, {}},
      {"wholly below", 0, 50, 20, 10, {}},
      {"empty picture", 0, 0, 0, 10, {}},
      {"far beyond the int range", 2147483000, 0, 65500, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With nothing visible the result must equal a default-made part in its positions too, not
    // just have no size.
    const TVisiblePart got = VisiblePart(c.x, c.y, c.w, c.h, 100, 50);
    EXPECT_EQ(got.SourceX, c.expected.SourceX);
    EXPECT_EQ(got.SourceY, c.expected.SourceY);
    EXPECT_EQ(got.DestX, c.expected.DestX);
    EXPECT_EQ(got.DestY, c.expected.DestY);
    EXPECT_EQ(got.Width, c.expected.Width);
    EXPECT_EQ(got.Height, c.expected.Height);
  }
}

// A picture whose pixel (x, y) is (x, y, 7).
class CoordinatePicture {
 public:
  // Coordinates are stored as single bytes, so they identify a pixel uniquely only up to 256
  // columns and rows; the tests stay at 50 x 20 or less.
  CoordinatePicture(int w, int h) : w_(w), h_(h), rgb_(std::size_t(w) * h * 3) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &rgb_[(std::size_t(y) * w + x) * 3];
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = 7;
      }
    }
  }
  // The view points into rgb_ and owns nothing, so the picture must outlive its use.
  TRgbPixels Pixels() const { return {rgb_.data(), w_, h_, std::size_t(w_) * 3}; }

 private:
  int w_, h_;
  std::vector<std::uint8_t> rgb_;
};

using testing::TestCanvas;

TEST(CanvasDraw, CopiesOnlyTheVisiblePartToItsPlace) {
  TestCanvas canvas(40, 30);
  const CoordinatePicture picture(50, 20);
  // Columns -6..43 and rows 12..31 of the canvas are asked for, so the picture overhangs on the
  // left, right and bottom. Canvas column 0 shows picture column 6.
  canvas.Draw(-6, 12, picture.Pixels());
  EXPECT_EQ(canvas.copies(), 1);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const std::uint8_t* p = canvas.At(x, y);
      if (y < 12) {
        EXPECT_EQ(p[2], 0) << x << "," << y;  // untouched above the picture
      } else {
        EXPECT_EQ(p[0], x + 6) << x << "," << y;
        EXPECT_EQ(p[1], y - 12) << x << "," << y;
        EXPECT_EQ(p[2], 7);
      }
    }
  }
}

TEST(CanvasDraw, APictureHoldingOnlyAPartDrawsItWhereItBelongs) {
  // The 50 x 20 coordinate picture of which only columns 10..19 and rows 4..9 are held.
  const CoordinatePicture picture(50, 20);
  const TRgbPixels all = picture.Pixels();
  TestCanvas canvas(40, 30);
  // The position given to Draw is that of the whole picture, and the last two numbers say where
  // the held part lies in it. Held column 10 lands at -6 + 10 = 4 and held row 4 at 2 + 4 = 6. The
  // stride stays that of the whole picture, since the rows are still that far apart in memory.
  canvas.Draw(-6, 2, {all.At(10, 4), 10, 6, all.Stride, 10, 4});
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool held = x >= 4 && x < 14 && y >= 6 && y < 12;
      const std::uint8_t* p = canvas.At(x, y);
      EXPECT_EQ(p[2], held ? 7 : 0) << x << "," << y;
      if (held) {
        EXPECT_EQ(p[0], x + 6) << x << "," << y;
        EXPECT_EQ(p[1], y - 2) << x << "," << y;
      }
    }
  }
}

TEST(CanvasDraw, DrawInTouchesOnlyTheAreaOnTheSurface) {
  struct Case {
    const char* name;
    TRect area;
    std::int32_t x, y;  // where the 50 x 20 picture is placed, in surface coordinates
  };
  const Case cases[] = {
      {"the picture overlaps the area on every side", {10, 5, 20, 10}, 0, 0},
      {"area left of the surface", {-10, 0, 25, 30}, -20, 3},
      {"area past the right and bottom", {30, 20, 50, 50}, 20, 15},
      {"picture within the area", {0, 0, 40, 30}, 3, 4},
      {"picture beside the area", {0, 0, 10, 30}, 12, 0},
      {"area off the surface", {40, 0, 10, 10}, 35, 0},
      {"area of no size", {5, 5, 0, 10}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCanvas canvas(40, 30);
    // The temporary picture lives until the end of this statement, long enough for the pixels to
    // be copied.
    canvas.DrawIn(c.area, c.x, c.y, CoordinatePicture(50, 20).Pixels());
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        // The loops visit surface pixels only, so clipping to the surface needs no term here, even
        // for areas that start at -10 or reach past the edge.
        const bool inArea = x >= c.area.Left && x < c.area.Left + c.area.Width && y >= c.area.Top &&
                            y < c.area.Top + c.area.Height;
        const bool onPicture = x >= c.x && x < c.x + 50 && y >= c.y && y < c.y + 20;
        const std::uint8_t* p = canvas.At(x, y);
        ASSERT_EQ(p[2], inArea && onPicture ? 7 : 0) << x << "," << y;
        if (p[2] != 0) {
          ASSERT_EQ(p[0], x - c.x) << x << "," << y;
          ASSERT_EQ(p[1], y - c.y) << x << "," << y;
        }
      }
    }
  }
}

TEST(CanvasDraw, DrawsNothingForAnEmptyOrOffSurfacePicture) {
  TestCanvas canvas(10, 10);
  const CoordinatePicture picture(5, 5);
  // Four ways to have nothing to draw: no data, a width of 0 with valid data, a left edge exactly
  // on the canvas's right edge, and a bottom edge exactly at row 0. None may reach the copy step.
  canvas.Draw(0, 0, TRgbPixels{});
  canvas.Draw(0, 0, {picture.Pixels().Data, 0, 5, 15});
  canvas.Draw(10, 0, picture.Pixels());
  canvas.Draw(0, -5, picture.Pixels());
  EXPECT_EQ(canvas.copies(), 0);
}

// The vector blend gives, byte for byte, what the rule gives one byte at a
// time: every weight edge, runs shorter and longer than a vector with a
// tail, and rows that start off any alignment.
TEST(BlendRow, MatchesTheRuleByteForByte) {
  std::vector<std::uint8_t> from(300), to(300);
  for (std::size_t i = 0; i < from.size(); ++i) {
    from[i] = static_cast<std::uint8_t>(i * 37 + 11);
    to[i] = static_cast<std::uint8_t>(255 - i * 53);
  }
  // That sum is 65408, which fits 16 unsigned bits but not 16 signed ones. Only the runs with
  // start 0 read this byte.
  from[0] = 255;  // the largest sum: 255 * 256 + 128
  to[0] = 255;
  for (const unsigned weight : {0u, 1u, 7u, 128u, 200u, 255u, 256u, 257u, 100000u}) {
    for (const std::size_t count : {0u, 1u, 15u, 16u, 17u, 31u, 48u, 250u}) {
      for (const std::size_t start : {0u, 1u, 3u}) {
        // One guard byte on either side of the row; a count of 0 must leave both as they are.
        std::vector<std::uint8_t> out(count + 2, 0xAA);
        BlendRow(from.data() + start, to.data() + start, count, weight, out.data() + 1);
        // Weights above 256 act as 256, which yields the second row exactly: (b * 256 + 128) >> 8
        // is b.
        const unsigned w = std::min(weight, 256u);
        for (std::size_t i = 0; i < count; ++i) {
          // Adding 128 rounds to nearest. From 48 to 202 at weight 1 the sum is 48 * 255 + 202 +
          // 128 = 12570, giving 49; without the 128 it would give 48.
          const unsigned expected = (from[start + i] * (256 - w) + to[start + i] * w + 128) >> 8;
          ASSERT_EQ(out[i + 1], expected)
              << "weight " << weight << ", count " << count << ", byte " << i;
        }
        // Nothing is written outside the row.
        EXPECT_EQ(out.front(), 0xAA);
        EXPECT_EQ(out.back(), 0xAA);
      }
    }
  }
}

}  // namespace
}  // namespace ssaver
