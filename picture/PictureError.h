// EPicture, the failure to read a picture of any format, with the decoder's
// own reason as its message; and the limits every decoder keeps to, so that a
// hostile file cannot eat the machine: no picture of more than
// kMaxPicturePixels pixels or with a side over kMaxPictureSide (the largest a
// JPEG file, which every picture becomes, can hold) is given memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"

namespace ssaver {

inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 27;
inline constexpr std::int32_t kMaxPictureSide = 65500;
// The largest picture file read whole: an archive entry's limit.
inline constexpr std::int64_t kMaxPictureFileSize = 0x7FFFFFFF;

class EPicture : public Exception {
 public:
  using Exception::Exception;
};

// Throws EPicture when a width x height picture breaks the limits above or
// has no pixels.
void CheckPictureSize(std::int64_t width, std::int64_t height);

}  // namespace ssaver
