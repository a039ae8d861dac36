// The memory canvas of the toolkit and app tests: a copy outside it fails
// the test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/MemoryCanvas.h"

namespace ssaver::testing {

class TestCanvas final : public MemoryCanvas {
 public:
  using MemoryCanvas::MemoryCanvas;

 private:
  void Stray(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    ADD_FAILURE() << "a copy of " << source.Width << "x" << source.Height << " at " << destX << ","
                  << destY << " outside the canvas of " << Width() << "x" << Height();
  }
};

}  // namespace ssaver::testing
