// A window surface in memory for the toolkit and app tests: black at start;
// a copy outside it fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/RgbMemory.h"
#include "toolkit/WindowSurface.h"

namespace ssaver::testing {

class TestSurface final : public TWindowSurface {
 public:
  TestSurface(std::int32_t width, std::int32_t height) : memory_(width, height) {}
  std::int32_t Width() const override { return memory_.Width(); }
  std::int32_t Height() const override { return memory_.Height(); }
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const { return memory_.At(x, y); }
  int copies() const noexcept { return memory_.copies; }
  // Whether it says it holds its last paint (a fade then writes only what
  // changes).
  bool kept = false;

 protected:
  bool Kept() const override { return kept; }
  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    if (!memory_.Copy(source, destX, destY)) {
      ADD_FAILURE() << "a copy of " << source.Width << "x" << source.Height << " at " << destX
                    << "," << destY << " outside the surface of " << Width() << "x" << Height();
    }
  }

 private:
  RgbMemory memory_;
};

}  // namespace ssaver::testing
