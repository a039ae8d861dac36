/*
 * Decodes a JPEG for the viewport set beforehand. A stream is read to its end into memory, then
 * takes the same path as bytes. The placement chooses a covering, fitted or windowed decode into
 * work buffers; the members describing the held picture change only once decoding has succeeded,
 * so an exception from a decode leaves that picture in place. SetViewport affects later loads, not
 * pixels already held.
 */
#include "picture/JPEGImage.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "picture/Backdrop.h"
#include "picture/DateTaken.h"
#include "picture/Fit.h"
#include "picture/jpeg/JpegDecoder.h"

namespace ssaver {

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetViewport(int width, int height, TPlacement placement) {
  viewportWidth_ = width;
  viewportHeight_ = height;
  placement_ = placement;
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  const std::int64_t available = std::max<std::int64_t>(stream.Size() - stream.Position(), 0);
  std::vector<std::byte> bytes(static_cast<std::size_t>(available));
  stream.ReadBuffer(bytes.data(), available);
  LoadFromBytes(bytes);
}

void TJPEGImage::LoadFromBytes(std::span<const std::byte> bytes, const TStopSignal* stop) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t available = bytes.size();
  TJpegDecoder decoder({data, available});
  decoder.StopOn(stop);
  const std::int32_t width = decoder.Width();
  const std::int32_t height = decoder.Height();
  // Both sides must be positive: with 0 x 1080 even Fill takes the last branch and the whole
  // picture is decoded.
  const bool viewport = viewportWidth_ > 0 && viewportHeight_ > 0;
  TRgbPixels pixels;
  TRgbPixels backdrop;
  TSize shown{width, height};
  const TSize box{viewportWidth_, viewportHeight_};
  if (viewport && placement_ == TPlacement::Fill) {
    const TRgbView covering = DecodeCovering(decoder, box, work_, scratch_);
    pixels = covering;
    shown = {covering.Width, covering.Height};
  } else if (viewport && placement_ != TPlacement::Natural) {
    // An upright 4000 x 3000 picture in a 1920 x 1080 box comes out as 1440 x 1080; that becomes
    // the shown size, while width_ and height_ stay 4000 x 3000.
    const TRgbView fitted = DecodeFitted(decoder, box, work_, scratch_);
    pixels = fitted;
    shown = {fitted.Width, fitted.Height};
    if (placement_ == TPlacement::Blur) {
      const TRgbView back = BlurredBackdrop(fitted, box, backdropWork_, backdropSmall_);
      backdrop = back;
    }
  } else {
    // Natural size: the part of the centred picture that the viewport shows.
    TVisiblePart part{0, 0, 0, 0, width, height};
    if (viewport) {
      part =
          VisiblePart(CentredOrigin(viewportWidth_, width), CentredOrigin(viewportHeight_, height),
                      width, height, viewportWidth_, viewportHeight_);
    }
    const TRgbView window =
        decoder.DecodeWindow(part.SourceX, part.SourceY, part.Width, part.Height, work_);
    pixels = {window.Data, window.Width, window.Height, window.Stride, part.SourceX, part.SourceY};
  }

  // The new views point into the work buffers, so the storage has to change hands with them; the
  // old shown_ becomes work space for the next load.
  std::swap(shown_, work_);
  if (backdrop.Data != nullptr) std::swap(backdropShown_, backdropWork_);
  pixels_ = pixels;
  backdrop_ = backdrop;
  loaded_ = true;
  width_ = width;
  height_ = height;
  shownWidth_ = shown.Width;
  shownHeight_ = shown.Height;
  warnings_ = decoder.WarningCount();
  dateTaken_ = DayOfDateTaken(decoder.DateTaken());
}

}  // namespace ssaver
