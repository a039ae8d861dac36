// EJPEG, the JPEG picture error, and the limits that keep a hostile JPEG file from
// eating the machine or the UI thread.
//
// Pictures are untrusted input. libjpeg's errors become EJPEG ("JPEG error #%d"
// with libjpeg's message code, as listed in jerror.h) instead of ending the
// process; its warnings (a truncated file, for example) are not errors.
//   - a picture of more than kMaxPicturePixels pixels is refused with the
//     "image too big" code before any of its pixels are allocated;
//   - a file that needs more than kMaxJpegScans scans (a progressive file
//     whose scans go on and on) is refused with the "bad progression" code.
#pragma once

#include <cstdint>

#include "picture/PictureError.h"

namespace ssaver {

inline constexpr const char* kJPEGError = "JPEG error #%d";
inline constexpr int kMaxJpegScans = 500;

class EJPEG : public EPicture {
 public:
  explicit EJPEG(int messageCode);
  int MessageCode() const noexcept { return messageCode_; }

 private:
  int messageCode_;
};

// libjpeg's message codes that the picture layer raises itself.
int JpegImageTooBigCode() noexcept;
int JpegBadProgressionCode() noexcept;
int JpegOutOfMemoryCode() noexcept;

}  // namespace ssaver
