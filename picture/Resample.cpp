#include "picture/Resample.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "picture/SharedPool.h"
#include "picture/jpeg/JpegError.h"

namespace ssaver {

namespace {

extern "C" {
static void Silence(void*, int, const char*, va_list) {}
}

// Planar R, G and B, one byte each, as the resampler writes them.
struct TPlanes {
  std::vector<std::uint8_t> bytes;
  std::uint8_t* plane[3] = {};
  int stride = 0;

  void Reserve(std::int32_t width, std::int32_t height) {
    stride = (width + 31) / 32 * 32;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes.size() < size * 3) bytes.resize(size * 3);
    for (int p = 0; p < 3; ++p) plane[p] = bytes.data() + size * p;
  }
};

// Planes kept between calls, since fresh pages for every picture cost more
// than the resampling: one set per caller at a time, from a pool that lives
// as long as the process. Not thread_local storage: mingw-w64 may release a
// thread's storage before its objects are destroyed.
TSharedPool<TPlanes>& PlanesPool() {
  static TSharedPool<TPlanes> pool(64);
  return pool;
}

class TPlanesLease {
 public:
  TPlanesLease() : planes_(PlanesPool().Take()) {
    if (!planes_) planes_ = std::make_unique<TPlanes>();
  }
  ~TPlanesLease() { PlanesPool().Give(std::move(planes_)); }
  TPlanesLease(const TPlanesLease&) = delete;
  TPlanesLease& operator=(const TPlanesLease&) = delete;
  TPlanes& operator*() const { return *planes_; }

 private:
  std::unique_ptr<TPlanes> planes_;
};

// Interleaves the planes (swscale's order: G, B, R) into R G B pixels.
void Interleave(const TPlanes& planes, const TRgbView& to) {
  for (std::int32_t y = 0; y < to.Height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(planes.stride);
    const std::uint8_t* g = planes.plane[0] + at;
    const std::uint8_t* b = planes.plane[1] + at;
    const std::uint8_t* r = planes.plane[2] + at;
    std::uint8_t* out = to.Row(y);
    for (std::int32_t x = 0; x < to.Width; ++x) {
      out[3 * x] = r[x];
      out[3 * x + 1] = g[x];
      out[3 * x + 2] = b[x];
    }
  }
}

void Resample(const TRgbView& from, const TRgbView& to, int filter) {
  if (from.Empty() || to.Empty()) return;
  // The library's log goes to stderr; our caller learns of failures by return.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_callback(Silence); });
  // Full chroma and accurate rounding keep R, G and B exact through the
  // library's internal paths: no trip through subsampled YUV. Planar RGB
  // out, interleaved here, costs a third of the library's own packed output.
  const int flags = filter | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
  SwsContext* context =
      sws_getContext(from.Width, from.Height, AV_PIX_FMT_RGB24, to.Width, to.Height,
                     AV_PIX_FMT_GBRP, flags, nullptr, nullptr, nullptr);
  if (context == nullptr) throw EJPEG(JpegOutOfMemoryCode());
  std::optional<TPlanesLease> lease;
  try {
    lease.emplace();
    (**lease).Reserve(to.Width, to.Height);
  } catch (const std::bad_alloc&) {
    sws_freeContext(context);
    throw EJPEG(JpegOutOfMemoryCode());
  }
  TPlanes& planes = **lease;
  const std::uint8_t* const source[4] = {from.Data, nullptr, nullptr, nullptr};
  const int sourceStride[4] = {static_cast<int>(from.Stride), 0, 0, 0};
  std::uint8_t* const target[4] = {planes.plane[0], planes.plane[1], planes.plane[2], nullptr};
  const int targetStride[4] = {planes.stride, planes.stride, planes.stride, 0};
  const int rows = sws_scale(context, source, sourceStride, 0, from.Height, target, targetStride);
  sws_freeContext(context);
  if (rows <= 0) throw EJPEG(JpegOutOfMemoryCode());
  Interleave(planes, to);
}

}  // namespace

void ResampleLanczos(const TRgbView& from, const TRgbView& to) {
  Resample(from, to, SWS_LANCZOS);
}

void ResampleBilinear(const TRgbView& from, const TRgbView& to) {
  Resample(from, to, SWS_BILINEAR);
}

}  // namespace ssaver
