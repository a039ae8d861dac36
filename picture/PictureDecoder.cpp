#include "picture/PictureDecoder.h"

#include <algorithm>
#include <cstring>

#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"

namespace ssaver {

using namespace picture_detail;

namespace {

// libheif (1.15) can crash or take gigabytes on a hostile file, which no
// check of ours can foresee: its kinds are decoded in a child process.
bool DecodedInChild(TPictureKind kind) noexcept {
  return kind == TPictureKind::Heif || kind == TPictureKind::Avif;
}

}  // namespace

std::unique_ptr<TPictureDecoder> OpenPicture(std::span<const std::uint8_t> data) {
  const std::optional<TPictureKind> kind = RecognisePicture(data);
  if (kind && DecodedInChild(*kind) && ChildDecodingEnabled()) return OpenInChild(data, *kind);
  return OpenInProcess(data);
}

namespace picture_detail {

std::unique_ptr<TPictureDecoder> OpenInProcess(std::span<const std::uint8_t> data) {
  const std::optional<TPictureKind> kind = RecognisePicture(data);
  if (!kind) throw EPicture("not a picture of a known format");
  switch (*kind) {
    case TPictureKind::Jpeg:
      return OpenJpeg(data);
    case TPictureKind::Heif:
    case TPictureKind::Avif:
      return OpenHeif(data, *kind);
    case TPictureKind::Png:
      return OpenPng(data);
    case TPictureKind::WebP:
      return OpenWebP(data);
    case TPictureKind::Tiff:
      return OpenTiff(data);
  }
  throw EPicture("not a picture of a known format");
}

TRgbView ReserveRgba(TPixelBuffer& buffer, std::int32_t width, std::int32_t height) {
  // A row of (4w + 2) / 3 R G B pixels holds w R G B A pixels.
  TRgbView view =
      buffer.Reserve(static_cast<std::int32_t>((std::int64_t{width} * 4 + 2) / 3), height);
  view.Width = width;
  return view;
}

void CompositeOnBlack(const TRgbView& view, bool premultiplied) {
  for (std::int32_t y = 0; y < view.Height; ++y) {
    std::uint8_t* row = view.Row(y);
    // Left to right: pixel x's 3 bytes land at or before its 4 were read.
    for (std::int32_t x = 0; x < view.Width; ++x) {
      const std::uint8_t* in = row + 4 * static_cast<std::size_t>(x);
      std::uint8_t* out = row + 3 * static_cast<std::size_t>(x);
      const unsigned alpha = in[3];
      for (int c = 0; c < 3; ++c) {
        out[c] = premultiplied ? in[c] : static_cast<std::uint8_t>((in[c] * alpha + 127) / 255);
      }
    }
  }
}

}  // namespace picture_detail
}  // namespace ssaver
