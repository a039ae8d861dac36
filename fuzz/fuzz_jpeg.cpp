// Any bytes as a picture: TJPEGImage loads them, and a decoded picture is
// drawn onto memory canvases at places that clip it on every side. Drawing
// goes through TCanvas, as a window's paint does, without a display.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Streams.h"
#include "toolkit/Graphics.h"
#include "toolkit/JPEGImage.h"

namespace {

// A canvas over a buffer of 24-bit pixels; every copy must land inside it.
class TMemoryCanvas final : public ssaver::TCanvas {
 public:
  TMemoryCanvas(std::int32_t width, std::int32_t height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height) * 3) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }

 protected:
  void CopyPixels(const ssaver::TRgbPixels& source, std::int32_t destX,
                  std::int32_t destY) override {
    if (destX < 0 || destY < 0 || source.Width <= 0 || source.Height <= 0 ||
        destX + source.Width > width_ || destY + source.Height > height_) {
      __builtin_trap();
    }
    for (std::int32_t row = 0; row < source.Height; ++row) {
      std::memcpy(&pixels_[(static_cast<std::size_t>(destY + row) * width_ + destX) * 3],
                  source.Data + static_cast<std::size_t>(row) * source.Stride,
                  static_cast<std::size_t>(source.Width) * 3);
    }
  }

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ssaver::TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<std::int64_t>(size));
  stream.SetPosition(0);
  ssaver::TJPEGImage picture;
  try {
    picture.LoadFromStream(stream);
  } catch (const ssaver::EJPEG&) {
    if (!picture.Empty()) __builtin_trap();
    return 0;
  }
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  if (picture.Empty() || w <= 0 || h <= 0 ||
      static_cast<std::int64_t>(w) * h > ssaver::kMaxPicturePixels) {
    __builtin_trap();
  }
  const ssaver::TRgbPixels pixels = picture.Pixels();
  if (pixels.Width != w || pixels.Height != h || pixels.Stride < static_cast<std::size_t>(w) * 3) {
    __builtin_trap();
  }

  for (const auto& [cw, ch] : {std::pair{64, 48}, std::pair{1, 1}}) {
    TMemoryCanvas canvas(cw, ch);
    // Centred as the slideshow places it, then overhanging each corner.
    const std::int32_t places[][2] = {
        {(cw - w) / 2, (ch - h) / 2}, {0, 0}, {1 - w, 1 - h}, {cw - 1, ch - 1}, {-w, 0}, {cw, ch}};
    for (const auto& place : places) canvas.Draw(place[0], place[1], picture);
  }
  return 0;
}
