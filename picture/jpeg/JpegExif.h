// The EXIF segment among the markers libjpeg saved. Internal to picture/.
#pragma once

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <span>

#include <jpeglib.h>

namespace ssaver::jpeg_detail {

// The payload ("Exif\0\0" and a TIFF structure) of the first APP1 segment
// that holds EXIF among saved markers; empty when there is none.
std::span<const std::uint8_t> FirstExifPayload(jpeg_saved_marker_ptr markers) noexcept;

}  // namespace ssaver::jpeg_detail
