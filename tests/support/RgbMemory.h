// Pixels in memory for the surfaces and canvases of tests and fuzzers:
// black at start. A copy must be non-empty and land wholly inside; one that
// does not is not made, and Copy says so for its owner to fail on.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/PixelView.h"

namespace ssaver::testing {

class RgbMemory {
 public:
  RgbMemory(std::int32_t width, std::int32_t height)
      : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height * 3, 0) {}
  std::int32_t Width() const noexcept { return width_; }
  std::int32_t Height() const noexcept { return height_; }
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
    return &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
  }
  TRgbView View() noexcept {
    return {rgb_.data(), width_, height_, static_cast<std::size_t>(width_) * 3};
  }
  // Every copy asked for, made or not.
  int copies = 0;

  // Copies source to (destX, destY); false, copying nothing, when it is
  // empty or does not land wholly inside.
  bool Copy(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) {
    ++copies;
    if (destX < 0 || destY < 0 || source.Width <= 0 || source.Height <= 0 ||
        std::int64_t{destX} + source.Width > width_ ||
        std::int64_t{destY} + source.Height > height_) {
      return false;
    }
    for (std::int32_t row = 0; row < source.Height; ++row) {
      std::memcpy(&rgb_[(static_cast<std::size_t>(destY + row) * width_ + destX) * 3],
                  source.Row(row), static_cast<std::size_t>(source.Width) * 3);
    }
    return true;
  }

 private:
  std::int32_t width_, height_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace ssaver::testing
