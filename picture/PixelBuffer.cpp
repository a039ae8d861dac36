#include "picture/PixelBuffer.h"

#include <new>

#include "picture/jpeg/JpegError.h"

namespace ssaver {

void TPixelBuffer::Free::operator()(std::uint8_t* p) const noexcept {
  ::operator delete[](p, std::align_val_t{64});
}

std::size_t TPixelBuffer::StrideFor(std::int32_t width) noexcept {
  return (static_cast<std::size_t>(width) * 3 + 31) / 32 * 32;
}

TRgbView TPixelBuffer::Reserve(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t stride = StrideFor(width);
  // Widths and heights are below 2^16 (libjpeg's limit), so this cannot overflow.
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  if (bytes > capacity_) {
    memory_.reset();
    capacity_ = 0;
    // Aligned new, not aligned_alloc: the Windows C runtime has no aligned_alloc.
    void* block = ::operator new[]((bytes + 63) / 64 * 64, std::align_val_t{64}, std::nothrow);
    if (block == nullptr) throw EJPEG(JpegOutOfMemoryCode());
    memory_.reset(static_cast<std::uint8_t*>(block));
    capacity_ = bytes;
  }
  return {memory_.get(), width, height, stride};
}

}  // namespace ssaver
