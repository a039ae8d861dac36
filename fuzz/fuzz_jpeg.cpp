// Any bytes as a picture: TJPEGImage loads them with no viewport (the whole
// picture), at natural size for small screens (the visible window cropped and
// skipped to), and fitted into boxes (DCT-scaled decoding, resampling, EXIF
// orientation). Each loaded picture is drawn onto memory canvases at places
// that clip it on every side, as a window's paint does, without a display.
#include <cstddef>
#include <cstdint>

#include "picture/JPEGImage.h"
#include "platform/Streams.h"
#include "tests/support/MemoryCanvas.h"
#include "toolkit/Graphics.h"

namespace {

// A stray copy stops the run.
class TFuzzCanvas final : public ssaver::testing::MemoryCanvas {
 public:
  using MemoryCanvas::MemoryCanvas;

 private:
  void Stray(const ssaver::TRgbPixels&, std::int32_t, std::int32_t) override { __builtin_trap(); }
};

struct Viewport {
  int width, height;
  ssaver::TPlacement placement;
};

// Loads the bytes for one viewport and draws what was loaded.
void LoadAndDraw(const std::uint8_t* data, std::size_t size, const Viewport& viewport) {
  ssaver::TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<std::int64_t>(size));
  stream.SetPosition(0);
  ssaver::TJPEGImage picture;
  picture.SetViewport(viewport.width, viewport.height, viewport.placement);
  try {
    picture.LoadFromStream(stream);
  } catch (const ssaver::EJPEG&) {
    if (!picture.Empty()) __builtin_trap();
    return;
  }
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  const std::int32_t sw = picture.ShownWidth();
  const std::int32_t sh = picture.ShownHeight();
  if (picture.Empty() || w <= 0 || h <= 0 ||
      static_cast<std::int64_t>(w) * h > ssaver::kMaxPicturePixels || sw <= 0 || sh <= 0) {
    __builtin_trap();
  }
  const bool fit =
      viewport.placement == ssaver::TPlacement::Fit && viewport.width > 0 && viewport.height > 0;
  // Fitted: within the box, never larger than the picture.
  if (fit && (sw > viewport.width || sh > viewport.height ||
              static_cast<std::int64_t>(sw) * sh > static_cast<std::int64_t>(w) * h)) {
    __builtin_trap();
  }
  if (!fit && (sw != w || sh != h)) __builtin_trap();
  // The held pixels lie inside the picture as shown.
  const ssaver::TRgbPixels pixels = picture.Pixels();
  if (pixels.Data != nullptr &&
      (pixels.Left < 0 || pixels.Top < 0 || pixels.Width <= 0 || pixels.Height <= 0 ||
       pixels.Left + pixels.Width > sw || pixels.Top + pixels.Height > sh ||
       pixels.Stride < static_cast<std::size_t>(pixels.Width) * 3)) {
    __builtin_trap();
  }

  for (const auto& [cw, ch] : {std::pair{64, 48}, std::pair{1, 1}}) {
    TFuzzCanvas canvas(cw, ch);
    // Centred as the slideshow places it, then overhanging each corner.
    const std::int32_t places[][2] = {
        {ssaver::CentredOrigin(cw, sw), ssaver::CentredOrigin(ch, sh)},
        {0, 0},
        {1 - sw, 1 - sh},
        {cw - 1, ch - 1},
        {-sw, 0},
        {cw, ch}};
    for (const auto& place : places) canvas.Draw(place[0], place[1], picture.Pixels());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ssaver::TPlacement;
  static constexpr Viewport kViewports[] = {
      {0, 0, TPlacement::Natural}, {64, 48, TPlacement::Natural}, {7, 5, TPlacement::Natural},
      {64, 48, TPlacement::Fit},   {3, 9, TPlacement::Fit},
  };
  for (const Viewport& viewport : kViewports) LoadAndDraw(data, size, viewport);
  return 0;
}
