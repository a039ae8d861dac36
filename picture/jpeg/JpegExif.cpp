/*
 * Walks libjpeg's saved marker list for EXIF; the span returned points into libjpeg's own memory,
 * so it is valid only while the decompress object lives.
 */
#include "picture/jpeg/JpegExif.h"

#include <algorithm>

namespace ssaver::jpeg_detail {

std::span<const std::uint8_t> FirstExifPayload(jpeg_saved_marker_ptr markers) noexcept {
  static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = markers; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= sizeof kExif &&
        std::equal(kExif, kExif + sizeof kExif, m->data)) {
      return {m->data, m->data_length};
    }
  }
  return {};
}

}  // namespace ssaver::jpeg_detail
