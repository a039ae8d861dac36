// A drawing surface in memory, black at start, for tests and fuzzers that
// draw without a display. Every copy must be non-empty and land wholly inside
// it; one that does not is not made and goes to Stray, where a test fails and
// a fuzzer stops.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/RgbMemory.h"
#include "toolkit/Graphics.h"
#include "toolkit/TextDrawing.h"

namespace ssaver::testing {

class MemoryCanvas : public TCanvas {
 public:
  MemoryCanvas(std::int32_t width, std::int32_t height) : memory_(width, height) {}
  std::int32_t Width() const override { return memory_.Width(); }
  std::int32_t Height() const override { return memory_.Height(); }
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const { return memory_.At(x, y); }
  int copies() const noexcept { return memory_.copies; }

  bool TextOut(std::int32_t X, std::int32_t Y, const std::string& text) override {
    return DrawTextInto(memory_.View(), X, Y, FontHeight, text);
  }

 protected:
  virtual void Stray(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) = 0;

  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    if (!memory_.Copy(source, destX, destY)) Stray(source, destX, destY);
  }

 private:
  RgbMemory memory_;
};

}  // namespace ssaver::testing
