#include "picture/Resample.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "picture/JpegError.h"

namespace ssaver {

namespace {

extern "C" {
static void Silence(void*, int, const char*, va_list) {}
}

void Resample(const TRgbView& from, const TRgbView& to, int filter) {
  if (from.Empty() || to.Empty()) return;
  // The library's log goes to stderr; our caller learns of failures by return.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_callback(Silence); });
  // Full chroma and accurate rounding keep R, G and B exact through the
  // library's internal paths: no trip through subsampled YUV.
  const int flags = filter | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
  SwsContext* context =
      sws_getContext(from.Width, from.Height, AV_PIX_FMT_RGB24, to.Width, to.Height,
                     AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr);
  if (context == nullptr) throw EJPEG(JpegOutOfMemoryCode());
  const std::uint8_t* const source[4] = {from.Data, nullptr, nullptr, nullptr};
  const int sourceStride[4] = {static_cast<int>(from.Stride), 0, 0, 0};
  std::uint8_t* const target[4] = {to.Data, nullptr, nullptr, nullptr};
  const int targetStride[4] = {static_cast<int>(to.Stride), 0, 0, 0};
  const int rows = sws_scale(context, source, sourceStride, 0, from.Height, target, targetStride);
  sws_freeContext(context);
  if (rows <= 0) throw EJPEG(JpegOutOfMemoryCode());
}

}  // namespace

void ResampleLanczos(const TRgbView& from, const TRgbView& to) {
  Resample(from, to, SWS_LANCZOS);
}

void ResampleBilinear(const TRgbView& from, const TRgbView& to) {
  Resample(from, to, SWS_BILINEAR);
}

}  // namespace ssaver
