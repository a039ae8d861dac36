// The cost of drawing over time: one cross-fade frame at 1920x1080 (its
// blend, the CPU a frame costs before the window gets it) against the 8 ms
// a frame may cost, and the blurred backdrop of a fitted picture, for scale.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/BenchTable.h"
#include "picture/Backdrop.h"
#include "toolkit/Frame.h"

namespace ssaver::bench {

namespace {

void FadeFrame(benchmark::State& state) {
  TFrame from, to, out;
  for (TFrame* frame : {&from, &to, &out}) frame->Reset(1920, 1080);
  for (std::int32_t y = 0; y < 1080; ++y) {
    std::memset(from.View().Row(y), 200, 1920 * 3);
    std::memset(to.View().Row(y), 30, 1920 * 3);
  }
  unsigned weight = 0;
  for (auto _ : state) {
    BlendFrames(from, to, weight, out);
    benchmark::DoNotOptimize(out.View().Data);
    weight = (weight + 37) % 257;
  }
}

void Backdrop(benchmark::State& state) {
  TPixelBuffer picture, out, small;
  const TRgbView fitted = picture.Reserve(1440, 1080);
  for (std::int32_t y = 0; y < fitted.Height; ++y) {
    for (std::int32_t x = 0; x < fitted.Width * 3; ++x) {
      fitted.Row(y)[x] = static_cast<std::uint8_t>(x ^ y);
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(BlurredBackdrop(fitted, {1920, 1080}, out, small).Data);
  }
}

}  // namespace

void RegisterShowBenchmarks(Table& table) {
  table.Section("Drawing over time at 1920x1080 (ratio: limit / time)");
  Register("show/fade-frame", FadeFrame)->Unit(benchmark::kMillisecond);
  table.AgainstLimit("cross-fade frame (<= 8 ms)", "show/fade-frame", 0.008, 1, Unit::Seconds);
  Register("show/blur-backdrop", Backdrop)->Unit(benchmark::kMillisecond);
  table.Show("blurred backdrop of a fitted picture", "show/blur-backdrop", Unit::Seconds);
}

}  // namespace ssaver::bench
