/*
 * Runs libjpeg-turbo's transform on the compressed file, with the operation that OperationFor
 * picks for the orientation. Both the handle and the output buffer have owners that release them
 * on every return, and failures come out as nullopt.
 */
#include "picture/jpeg/JpegTransform.h"

#include <turbojpeg.h>

#include <memory>

namespace ssaver {
namespace {

int OperationFor(TOrientation orientation) {
  switch (orientation) {
    case TOrientation::Normal:
      return TJXOP_NONE;
    case TOrientation::MirrorHorizontal:
      return TJXOP_HFLIP;
    case TOrientation::Rotate180:
      return TJXOP_ROT180;
    case TOrientation::MirrorVertical:
      return TJXOP_VFLIP;
    case TOrientation::Transpose:
      return TJXOP_TRANSPOSE;
    case TOrientation::Rotate90:
      return TJXOP_ROT90;
    case TOrientation::Transverse:
      return TJXOP_TRANSVERSE;
    case TOrientation::Rotate270:
      return TJXOP_ROT270;
  }
  return TJXOP_NONE;
}

struct Destroy {
  void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
struct Free {
  void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};

}  // namespace

std::optional<std::string> TransformJpegLossless(std::span<const std::uint8_t> jpeg,
                                                 TOrientation orientation) {
  const std::unique_ptr<void, Destroy> handle(tjInitTransform());
  if (!handle) return std::nullopt;
  tjtransform transform{};
  transform.op = OperationFor(orientation);
  // PERFECT makes the call fail instead of leaving partial edge blocks unturned: with MCUs 16
  // pixels wide, a horizontal mirror of width 1000 (62.5 MCUs) is refused, while 1008 (63) passes.
  // COPYNONE drops the extra markers.
  transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const int result = tjTransform(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                 1, &out, &outSize, &transform, 0);
  // Takes ownership before the result is checked, so a buffer allocated by a failed call is freed
  // too.
  const std::unique_ptr<unsigned char, Free> owned(out);
  if (result != 0 || out == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out), outSize);
}

}  // namespace ssaver
