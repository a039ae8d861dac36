#include "picture/jpeg/JpegError.h"

#include <cstdio>

// jpeglib.h expects FILE and size_t to be declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/Format.h"

namespace ssaver {

EJPEG::EJPEG(int messageCode)
    : EPicture(FormatText(kJPEGError, messageCode)), messageCode_(messageCode) {}

int JpegImageTooBigCode() noexcept {
  return JERR_IMAGE_TOO_BIG;
}
int JpegBadProgressionCode() noexcept {
  return JERR_BAD_PROGRESSION;
}
int JpegOutOfMemoryCode() noexcept {
  return JERR_OUT_OF_MEMORY;
}

}  // namespace ssaver
