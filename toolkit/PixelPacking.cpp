#include "toolkit/PixelPacking.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SSAVER_PACK_SHUFFLE 1
#endif

namespace ssaver {

namespace {

void PackPlain(const std::uint8_t* rgb, std::int32_t count, const TPixelPacking& packing,
               std::uint32_t* out) noexcept {
  const int r = packing.RedShift, g = packing.GreenShift, b = packing.BlueShift;
  for (std::int32_t x = 0; x < count; ++x, rgb += 3) {
    out[x] = (std::uint32_t{rgb[0]} << r) | (std::uint32_t{rgb[1]} << g) |
             (std::uint32_t{rgb[2]} << b) | packing.Opaque;
  }
}

#ifdef SSAVER_PACK_SHUFFLE
// Four pixels a step, one shuffle each (SSSE3): a 16-byte load holds the
// 12 bytes of four pixels, and each output byte names the input byte it
// takes (or none).
__attribute__((target("ssse3"))) void PackShuffled(const std::uint8_t* rgb, std::int32_t count,
                                                   const TPixelPacking& packing,
                                                   std::uint32_t* out) noexcept {
  alignas(16) std::int8_t order[16];
  std::memset(order, -1, sizeof order);
  for (int pixel = 0; pixel < 4; ++pixel) {
    order[pixel * 4 + packing.RedShift / 8] = static_cast<std::int8_t>(pixel * 3);
    order[pixel * 4 + packing.GreenShift / 8] = static_cast<std::int8_t>(pixel * 3 + 1);
    order[pixel * 4 + packing.BlueShift / 8] = static_cast<std::int8_t>(pixel * 3 + 2);
  }
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(packing.Opaque));
  // Up to the first 16-byte boundary of out one by one, for the streaming
  // stores below.
  std::int32_t x = 0;
  for (; x < count && (reinterpret_cast<std::uintptr_t>(out + x) & 15) != 0; ++x, rgb += 3) {
    PackPlain(rgb, 1, packing, out + x);
  }
  // The load reads 4 bytes past the four pixels: the last steps are left to
  // the plain loop, so nothing past the row is read. The stores bypass the
  // cache: the window's pixels are read next by the display server, not by
  // us, and a store that first reads its line costs a third more memory
  // traffic.
  for (; x + 6 <= count; x += 4, rgb += 12) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_shuffle_epi8(pixels, shuffle), opaque));
  }
  // Streaming stores are ordered before whatever the caller does next.
  _mm_sfence();
  PackPlain(rgb, count - x, packing, out + x);
}

bool HasShuffle() noexcept {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

bool TPixelPacking::Fits(int redShift, int greenShift, int blueShift) noexcept {
  const auto byteAligned = [](int shift) { return shift >= 0 && shift < 32 && shift % 8 == 0; };
  return byteAligned(redShift) && byteAligned(greenShift) && byteAligned(blueShift) &&
         redShift != greenShift && redShift != blueShift && greenShift != blueShift;
}

void PackRgbRow(const std::uint8_t* rgb, std::int32_t count, const TPixelPacking& packing,
                std::uint32_t* out) noexcept {
#ifdef SSAVER_PACK_SHUFFLE
  if (HasShuffle()) {
    PackShuffled(rgb, count, packing, out);
    return;
  }
#endif
  PackPlain(rgb, count, packing, out);
}

}  // namespace ssaver
