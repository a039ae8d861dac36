// TFrame: a picture of the whole window composed in memory (pictures,
// backdrops, captions, the blend of a cross-fade), so that a paint only
// hands finished pixels to the window and nothing is drawn between changes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "picture/PixelBuffer.h"
#include "toolkit/Graphics.h"

namespace ssaver {

class TFrame final {
 public:
  TFrame() = default;
  // Moves trade pixels: the frame moved from keeps the other's memory.
  TFrame(TFrame&& other) noexcept { Swap(other); }
  TFrame& operator=(TFrame&& other) noexcept {
    Swap(other);
    return *this;
  }

  // Makes it width x height and black; the memory grows only.
  void Reset(std::int32_t width, std::int32_t height);
  bool Empty() const { return view_.Empty(); }
  std::int32_t Width() const { return view_.Width; }
  std::int32_t Height() const { return view_.Height; }
  TRgbPixels Pixels() const;
  const TRgbView& View() const noexcept { return view_; }

  // Trades pixels with other: frames on screen and under way change places.
  void Swap(TFrame& other) noexcept {
    std::swap(memory_, other.memory_);
    std::swap(view_, other.view_);
  }

  // Makes the part of rect inside the frame black.
  void Clear(const TRect& rect);
  // A canvas over rect's part of the frame, its origin at rect's top-left:
  // what is drawn on it stays inside rect (one monitor never draws across
  // the seam into another's).
  std::unique_ptr<TCanvas> RegionCanvas(const TRect& rect);

 private:
  TPixelBuffer memory_;
  TRgbView view_;
};

}  // namespace ssaver
