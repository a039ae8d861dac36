// A drawing surface in memory, black at start, for tests and fuzzers that
// draw without a display. Every copy must be non-empty and land wholly inside
// it; one that does not is not made and goes to Stray, where a test fails and
// a fuzzer stops.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"
#include "toolkit/TextDrawing.h"

namespace ssaver::testing {

class MemoryCanvas : public TCanvas {
 public:
  MemoryCanvas(std::int32_t width, std::int32_t height)
      : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height * 3, 0) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
    return &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
  }
  int copies = 0;

  bool TextOut(std::int32_t X, std::int32_t Y, const std::string& text) override {
    return DrawTextInto({rgb_.data(), width_, height_, static_cast<std::size_t>(width_) * 3}, X, Y,
                        FontHeight, text);
  }

 protected:
  virtual void Stray(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) = 0;

  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    ++copies;
    if (destX < 0 || destY < 0 || source.Width <= 0 || source.Height <= 0 ||
        std::int64_t{destX} + source.Width > width_ ||
        std::int64_t{destY} + source.Height > height_) {
      Stray(source, destX, destY);
      return;
    }
    for (std::int32_t row = 0; row < source.Height; ++row) {
      std::memcpy(&rgb_[(static_cast<std::size_t>(destY + row) * width_ + destX) * 3],
                  source.Data + static_cast<std::size_t>(row) * source.Stride,
                  static_cast<std::size_t>(source.Width) * 3);
    }
  }

 private:
  std::int32_t width_, height_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace ssaver::testing
