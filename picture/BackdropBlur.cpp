#include "picture/BackdropBlur.h"

#include <algorithm>
#include <vector>

namespace ssaver {

namespace {

// The picture is blurred at 1/kShrink of the box: cheap, and the enlargement
// smooths what the blur leaves.
constexpr std::int32_t kShrink = 24;
constexpr int kRadius = 2;
// 8-bit fixed point: 112/256 of the light is kept.
constexpr unsigned kKeep = 112;

// One pass of a running-sum box blur along `count` pixels `step` bytes apart.
void BlurLine(std::uint8_t* first, std::int32_t count, std::size_t step,
              std::vector<std::uint8_t>& line) {
  line.resize(static_cast<std::size_t>(count) * 3);
  for (std::int32_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) line[i * 3 + c] = first[i * step + c];
  }
  const auto at = [&](std::int32_t i, int c) {
    return line[static_cast<std::size_t>(std::clamp(i, 0, count - 1)) * 3 + c];
  };
  for (int c = 0; c < 3; ++c) {
    unsigned sum = 0;
    for (std::int32_t i = -kRadius; i <= kRadius; ++i) sum += at(i, c);
    for (std::int32_t i = 0; i < count; ++i) {
      first[i * step + c] = static_cast<std::uint8_t>(sum / (2 * kRadius + 1));
      sum += at(i + kRadius + 1, c);
      sum -= at(i - kRadius, c);
    }
  }
}

}  // namespace

TSize BackdropSmallSize(TSize box) noexcept {
  return {std::max(box.Width / kShrink, 1), std::max(box.Height / kShrink, 1)};
}

void BlurAndDarken(const TRgbView& tiny) {
  if (tiny.Empty()) return;
  std::vector<std::uint8_t> line;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int32_t y = 0; y < tiny.Height; ++y) BlurLine(tiny.Row(y), tiny.Width, 3, line);
    for (std::int32_t x = 0; x < tiny.Width; ++x) {
      BlurLine(tiny.Data + static_cast<std::size_t>(x) * 3, tiny.Height, tiny.Stride, line);
    }
  }
  for (std::int32_t y = 0; y < tiny.Height; ++y) {
    std::uint8_t* row = tiny.Row(y);
    for (std::int32_t i = 0; i < tiny.Width * 3; ++i) row[i] = (row[i] * kKeep) >> 8;
  }
}

}  // namespace ssaver
