// A window surface in memory for the toolkit and app tests: black at start;
// a copy outside it fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/WindowSurface.h"

namespace ssaver::testing {

class TestSurface final : public TWindowSurface {
 public:
  TestSurface(std::int32_t width, std::int32_t height)
      : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height * 3, 0) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
    return &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
  }
  int copies = 0;
  // Whether it says it holds its last paint (a fade then writes only what
  // changes).
  bool kept = false;

 protected:
  bool Kept() const override { return kept; }
  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    ++copies;
    if (destX < 0 || destY < 0 || source.Width <= 0 || source.Height <= 0 ||
        std::int64_t{destX} + source.Width > width_ ||
        std::int64_t{destY} + source.Height > height_) {
      ADD_FAILURE() << "a copy of " << source.Width << "x" << source.Height << " at " << destX
                    << "," << destY << " outside the surface of " << width_ << "x" << height_;
      return;
    }
    for (std::int32_t row = 0; row < source.Height; ++row) {
      std::memcpy(&rgb_[(static_cast<std::size_t>(destY + row) * width_ + destX) * 3],
                  source.At(0, row), static_cast<std::size_t>(source.Width) * 3);
    }
  }

 private:
  std::int32_t width_, height_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace ssaver::testing
