// The one view of 24-bit pixels: R G B bytes, rows top to bottom, Stride
// bytes apart. TRgbView is the owner's view, through which a decoder writes;
// TRgbPixels is everyone else's, read-only, and any TRgbView converts to it.
// A view never owns its pixels: it is valid while their buffer holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ssaver {

template <class Byte>
struct TBasicRgbView {
  Byte* Data = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::size_t Stride = 0;
  // Where the first pixel sits in the picture as shown: not 0 when only a
  // part of a larger picture is held.
  std::int32_t Left = 0;
  std::int32_t Top = 0;

  bool Empty() const noexcept { return Data == nullptr || Width <= 0 || Height <= 0; }
  Byte* Row(std::int32_t y) const noexcept { return Data + static_cast<std::size_t>(y) * Stride; }
  // The pixel in column x of row y of those held (not as shown).
  Byte* At(std::int32_t x, std::int32_t y) const noexcept {
    return Row(y) + static_cast<std::size_t>(x) * 3;
  }

  operator TBasicRgbView<const Byte>() const noexcept requires(!std::is_const_v<Byte>) {
    return {Data, Width, Height, Stride, Left, Top};
  }
};

using TRgbView = TBasicRgbView<std::uint8_t>;
using TRgbPixels = TBasicRgbView<const std::uint8_t>;

}  // namespace ssaver
