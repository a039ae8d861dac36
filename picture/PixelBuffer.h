// TPixelBuffer: the memory a picture is decoded into, kept across pictures so
// that a slideshow does not fault in fresh pages for every one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/PixelView.h"

namespace ssaver {

// Grow-only memory for pictures. Rows are padded to whole 32-byte units and the
// block is 64-byte aligned, as vectorised decoders and resamplers like it.
class TPixelBuffer {
 public:
  // A width x height view over the buffer, which grows only when it is too
  // small (the old contents are then lost). Throws EJPEG with libjpeg's
  // out-of-memory code when the memory cannot be had.
  TRgbView Reserve(std::int32_t width, std::int32_t height);

  std::size_t Capacity() const noexcept { return capacity_; }

  static std::size_t StrideFor(std::int32_t width) noexcept;

 private:
  struct Free {
    void operator()(std::uint8_t* p) const noexcept;
  };
  std::unique_ptr<std::uint8_t, Free> memory_;
  std::size_t capacity_ = 0;
};

}  // namespace ssaver
