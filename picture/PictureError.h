// EPicture, the failure to read a picture of any format, with the decoder's
// own reason as its message; and the limits every decoder keeps to, so that a
// hostile file cannot eat the machine: no picture of more than
// kMaxPicturePixels pixels or with a side over kMaxPictureSide (the largest a
// JPEG file, which every picture becomes, can hold) is given memory; and of
// what a file holds besides its pixels, only the ICC profile and the EXIF
// block are kept, each up to kMaxPictureMetadata bytes (text chunks, XMP and
// the like are skipped as they are read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exception.h"

namespace ssaver {

inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 27;
inline constexpr std::int32_t kMaxPictureSide = 65500;
// The largest picture file read whole: an archive entry's limit.
inline constexpr std::int64_t kMaxPictureFileSize = 0x7FFFFFFF;
// The largest ICC profile or EXIF block kept, and the most memory reading an
// EXIF block may take: far above any camera's or editor's.
inline constexpr std::size_t kMaxPictureMetadata = std::size_t{16} << 20;

class EPicture : public Exception {
 public:
  using Exception::Exception;
};

// Throws EPicture when a width x height picture breaks the limits above or
// has no pixels.
void CheckPictureSize(std::int64_t width, std::int64_t height);

}  // namespace ssaver
