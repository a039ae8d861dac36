/*
 * Turns away sizes outside the picture limits by throwing, so a normal return means the size is
 * usable.
 */
#include "picture/PictureError.h"

#include "platform/Format.h"

namespace ssaver {

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) throw EPicture("the picture has no pixels");
  // 12000 x 12000 passes both side tests but, at 144,000,000 pixels, exceeds 2^27.
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    throw EPicture(FormatText("the picture is too big (%lld x %lld pixels)",
                              static_cast<long long>(width), static_cast<long long>(height)));
  }
}

}  // namespace ssaver
