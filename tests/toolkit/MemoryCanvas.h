// A drawing surface in memory for the toolkit tests, black at start; every copy
// must land inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolkit/Graphics.h"

namespace ssaver::testing {

class MemoryCanvas : public TCanvas {
 public:
  MemoryCanvas(int w, int h) : w_(w), h_(h), rgb_(std::size_t(w) * h * 3, 0) {}
  std::int32_t Width() const override { return w_; }
  std::int32_t Height() const override { return h_; }
  const std::uint8_t* At(int x, int y) const { return &rgb_[(std::size_t(y) * w_ + x) * 3]; }
  int copies = 0;

 protected:
  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    // Counted before the checks, so a rejected copy counts too.
    ++copies;
    // A failed ASSERT returns from this function at once, so a copy that crosses an edge changes
    // no pixel. On a canvas 10 wide, a source 4 wide fits up to destX 6.
    ASSERT_GE(destX, 0);
    ASSERT_GE(destY, 0);
    ASSERT_LE(destX + source.Width, w_);
    ASSERT_LE(destY + source.Height, h_);
    for (int y = 0; y < source.Height; ++y) {
      for (int x = 0; x < source.Width; ++x) {
        // Source rows are Stride bytes apart, while canvas rows are packed at 3 * w_.
        const std::uint8_t* from = source.Data + std::size_t(y) * source.Stride + 3 * x;
        std::uint8_t* to = &rgb_[(std::size_t(destY + y) * w_ + destX + x) * 3];
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
    }
  }

 private:
  int w_, h_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace ssaver::testing
