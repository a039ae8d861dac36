#include "picture/Orientation.h"

#include <cstring>
#include <memory>

#include <libexif/exif-data.h>

namespace ssaver {

bool SwapsAxes(TOrientation orientation) noexcept {
  return static_cast<int>(orientation) >= static_cast<int>(TOrientation::Transpose);
}

TOrientation ExifOrientation(std::span<const std::uint8_t> app1) {
  struct Unref {
    void operator()(ExifData* data) const noexcept { exif_data_unref(data); }
  };
  std::unique_ptr<ExifData, Unref> exif(exif_data_new());
  if (!exif) return TOrientation::Normal;
  // Read only: libexif is not to add, fix or drop anything.
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_load_data(exif.get(), app1.data(), static_cast<unsigned int>(app1.size()));
  ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2) {
    return TOrientation::Normal;
  }
  const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  if (value < 1 || value > 8) return TOrientation::Normal;
  return static_cast<TOrientation>(value);
}

TRgbView ApplyOrientation(const TRgbView& source, TOrientation orientation, TPixelBuffer& buffer) {
  if (source.Empty()) return {};
  const std::int32_t w = source.Width, h = source.Height;
  const bool swap = SwapsAxes(orientation);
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
