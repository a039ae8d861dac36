/*
 * Turns a decoded picture by copying it pixel by pixel into another buffer, with each orientation
 * reduced to a start offset and two byte steps so that one loop serves them all.
 */
#include "picture/Orientation.h"

#include <cstring>

namespace ssaver {

bool SwapsAxes(TOrientation orientation) noexcept {
  // Relies on the enum's order: the values from Transpose (5) up are those that exchange rows and
  // columns.
  return static_cast<int>(orientation) >= static_cast<int>(TOrientation::Transpose);
}

TRgbView ApplyOrientation(const TRgbView& source, TOrientation orientation, TPixelBuffer& buffer) {
  if (source.Empty()) return {};
  const std::int32_t w = source.Width, h = source.Height;
  const bool swap = SwapsAxes(orientation);
  // Reserve may free the buffer's old block, so a source lying in it would be lost before the
  // copy.
  const TRgbView out = buffer.Reserve(swap ? h : w, swap ? w : h);
  // For each output pixel (x, y), the source pixel it shows: a start and a
  // step in bytes along an output row and down an output column.
  const std::ptrdiff_t px = 3, row = static_cast<std::ptrdiff_t>(source.Stride);
  const std::ptrdiff_t right = (w - 1) * px, bottom = (h - 1) * row;
  std::ptrdiff_t start = 0, stepX = px, stepY = row;
  switch (orientation) {
    case TOrientation::Normal:
      break;
    case TOrientation::MirrorHorizontal:
      start = right, stepX = -px, stepY = row;
      break;
    case TOrientation::Rotate180:
      start = right + bottom, stepX = -px, stepY = -row;
      break;
    case TOrientation::MirrorVertical:
      start = bottom, stepX = px, stepY = -row;
      break;
    case TOrientation::Transpose:
      start = 0, stepX = row, stepY = px;
      break;
    case TOrientation::Rotate90:
      // With 3 x 2 pixels and a stride of 32, start is 32 and stepX is -32: the first output row
      // reads offsets 32 and 0, the left column from the bottom up.
      start = bottom, stepX = -row, stepY = px;
      break;
    case TOrientation::Transverse:
      start = right + bottom, stepX = -row, stepY = -px;
      break;
    case TOrientation::Rotate270:
      start = right, stepX = row, stepY = -px;
      break;
  }
  for (std::int32_t y = 0; y < out.Height; ++y) {
    const std::uint8_t* from = source.Data + start + y * stepY;
    std::uint8_t* to = out.Row(y);
    for (std::int32_t x = 0; x < out.Width; ++x, from += stepX, to += 3) {
      std::memcpy(to, from, 3);
    }
  }
  return out;
}

}  // namespace ssaver
