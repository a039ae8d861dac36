// The running show over time at 1920x1080: how late a 24-megapixel picture
// appears after its due time when it was prepared ahead (against the 20 ms
// allowed) and when it was not (what preparing it costs); the CPU of one
// cross-fade frame, blended in memory and, when a display is there, painted
// through the window as the show paints it (against the 8 ms a frame may
// cost); and the blurred backdrop of a fitted picture, for scale.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/MainFrm.h"
#include "app/ShowPolicy.h"
#include "archive/ArchiveWriter.h"
#include "bench/BenchData.h"
#include "bench/BenchTable.h"
#include "picture/Backdrop.h"
#include "platform/Streams.h"
#include "toolkit/Frame.h"
#include "toolkit/NativeWindow.h"
#include "toolkit/WindowSurface.h"

namespace ssaver::bench {

namespace {

constexpr std::int32_t kScreenWidth = 1920;
constexpr std::int32_t kScreenHeight = 1080;

// A show of two entries of the 24 MP photo, written once next to the data.
std::string ShowArchive(const BenchData& data) {
  const std::string path = data.Dir() + "/show.scr";
  if (std::ifstream(path).good()) return path;
  std::ifstream in(data.Picture(true), std::ios::binary);
  const std::string jpeg{std::istreambuf_iterator<char>(in), {}};
  TFileStream out(path, FileOpen::Create, FileShare::Exclusive);
  const std::string image = "stand-in executable";
  out.WriteBuffer(image.data(), static_cast<std::int64_t>(image.size()));
  TArchiveWriter writer(out);
  for (const char* name : {"a.jpg", "b.jpg"}) {
    writer.AddEntry(name, std::as_bytes(std::span(jpeg)), false, false, "");
  }
  writer.Finish();
  return path;
}

// A window's pixels in memory, 24-bit as a frame's.
class MemorySurface final : public TWindowSurface {
 public:
  MemorySurface(std::int32_t width, std::int32_t height) { pixels_.Reset(width, height); }
  std::int32_t Width() const override { return pixels_.Width(); }
  std::int32_t Height() const override { return pixels_.Height(); }
  const TFrame& Pixels() const { return pixels_; }

 protected:
  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    for (std::int32_t y = 0; y < source.Height; ++y) {
      std::memcpy(pixels_.View().Row(destY + y) + static_cast<std::size_t>(destX) * 3,
                  source.At(0, y), static_cast<std::size_t>(source.Width) * 3);
    }
  }

 private:
  TFrame pixels_;
};

// The show fitted to the screen, its first picture shown.
struct RunningShow {
  TMainForm form;
  MemorySurface screen{kScreenWidth, kScreenHeight};

  explicit RunningShow(const std::string& archive)
      : form([&archive] {
          TShowPolicy policy = ChooseShowPolicy({"--placement", "fit", "--duration", "5"}, nullptr);
          policy.ArchivePath = archive;
          return policy;
        }()) {
    form.SetSize(kScreenWidth, kScreenHeight);
    form.DoCreate();
    Tick();
  }
  // From the tick's start to its picture painted (the loop looks for a
  // frame not ready yet every few milliseconds; here it is awaited).
  double Tick() {
    const auto start = std::chrono::steady_clock::now();
    form.Timer().DoTimer();
    form.AwaitPrepared();
    form.AttachSurface(&screen);
    form.DoPaint();
    form.AttachSurface(nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void TickPrepared(benchmark::State& state, const BenchData* data) {
  RunningShow show(ShowArchive(*data));
  for (auto _ : state) {
    // The duration passes: the worker has the next picture ready.
    show.form.AwaitPrepared();
    state.SetIterationTime(show.Tick());
  }
}

void TickUnprepared(benchmark::State& state, const BenchData* data) {
  RunningShow show(ShowArchive(*data));
  // Each tick comes right after the one before: it waits for its picture.
  for (auto _ : state) state.SetIterationTime(show.Tick());
}

void FillFrames(TFrame& from, TFrame& to) {
  for (TFrame* frame : {&from, &to}) frame->Reset(kScreenWidth, kScreenHeight);
  for (std::int32_t y = 0; y < kScreenHeight; ++y) {
    std::memset(from.View().Row(y), 200, kScreenWidth * 3);
    std::memset(to.View().Row(y), 30, kScreenWidth * 3);
  }
}

void FadeFrame(benchmark::State& state) {
  TFrame from, to;
  FillFrames(from, to);
  MemorySurface out(kScreenWidth, kScreenHeight);
  unsigned weight = 0;
  for (auto _ : state) {
    out.PresentBlend(from, to, weight);
    benchmark::DoNotOptimize(out.Pixels().View().Data);
    weight = (weight + 37) % 257;
  }
}

// A fade frame painted into a window of the screen's size and shown, as the
// show paints one: the blend written into the window's own pixels, then
// handed to the display. The display's own work is not counted.
void FadeFrameInWindow(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  TFrame from, to;
  FillFrames(from, to);
  TForm form;
  form.BorderStyle = TBorderStyle::None;
  form.WindowState = TWindowState::Maximized;
  unsigned weight = 0;
  form.OnPaint = [&](TObject&) { form.Surface().PresentBlend(from, to, weight); };
  PrepareProcessForToolkit();
  const std::unique_ptr<TNativeWindow> window = OpenMainWindow(form);
  window->Paint();  // the window's pixels are made at its first paint
  for (auto _ : state) {
    window->Paint();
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

void RegisterShowBenchmarks(Table& table, const BenchData& data) {
  table.Section("The show at 1920x1080, 24 MP photos fitted (ratio: limit / time)");
  Register("show/tick-prepared", TickPrepared, &data)
      ->UseManualTime()
      ->Iterations(6)
      ->Unit(benchmark::kMillisecond);
  table.AgainstLimit("picture late after its due time, prepared ahead (<= 20 ms)",
                     "show/tick-prepared", 0.020, 1, Unit::Seconds);
  Register("show/tick-unprepared", TickUnprepared, &data)
      ->UseManualTime()
      ->Iterations(4)
      ->Unit(benchmark::kMillisecond);
  table.AgainstLimit("picture late after its due time, not prepared (<= 20 ms)",
                     "show/tick-unprepared", 0.020, 0, Unit::Seconds);
  Register("show/fade-frame", FadeFrame)->Unit(benchmark::kMillisecond);
  table.AgainstLimit("cross-fade frame blended in memory (<= 8 ms)", "show/fade-frame", 0.008, 1,
                     Unit::Seconds);
  Register("show/fade-frame-window", FadeFrameInWindow)
      ->MinTime(0.3)
      ->Unit(benchmark::kMillisecond);
  table.AgainstLimit("cross-fade frame painted into the window (<= 8 ms)", "show/fade-frame-window",
                     0.008, 1, Unit::Seconds);
  Register("show/blur-backdrop", Backdrop)->Unit(benchmark::kMillisecond);
  table.Show("blurred backdrop of a fitted picture", "show/blur-backdrop", Unit::Seconds);
}

}  // namespace ssaver::bench
