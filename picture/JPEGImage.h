// TJPEGImage: a JPEG picture, decoded at load for the viewport it will be
// shown in, held as 24-bit RGB.
//
// The header is read at load and its failures are EJPEG as described in
// picture/JpegError.h; a failed load keeps the picture held before. Width()
// and Height() are the picture's own size whatever is decoded. Of the pixels
// only what the viewport needs is decoded (TPlacement), into buffers
// kept across loads that grow only when a bigger one is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "picture/PixelBuffer.h"
#include "picture/Placement.h"
#include "picture/jpeg/JpegError.h"
#include "platform/StopSignal.h"
#include "platform/Streams.h"

namespace ssaver {

class TJPEGImage {
 public:
  TJPEGImage();
  ~TJPEGImage();

  // The viewport of the next loads. A side <= 0 means none: the whole picture
  // is decoded at its own size (the default).
  void SetViewport(int width, int height, TPlacement placement);

  // Replaces the picture with the JPEG data from the stream's position to its
  // end and leaves the stream at its end. On EJPEG the picture is unchanged.
  // Corrupt data that lies wholly outside the part decoded goes unnoticed.
  void LoadFromStream(TStream& stream);
  // The same from the JPEG data in bytes, decoded where they lie.
  // A decode that stop asks to end gives up with EJPEG (null: none does).
  void LoadFromBytes(std::span<const std::byte> bytes, const TStopSignal* stop = nullptr);

  bool Empty() const noexcept { return !loaded_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t ShownWidth() const { return shownWidth_; }
  std::int32_t ShownHeight() const { return shownHeight_; }
  // The decoded pixels: all of the picture as shown, or with a natural-size
  // viewport the part of it the viewport shows (TRgbPixels::Left, Top).
  // Valid until the next load; empty when Empty().
  TRgbPixels Pixels() const { return pixels_; }
  // With TPlacement::Blur, the viewport-sized backdrop; else empty.
  TRgbPixels Backdrop() const noexcept { return backdrop_; }

  // The day its EXIF says it was taken, as 2026-07-14; empty when none.
  const std::string& DateTaken() const noexcept { return dateTaken_; }

  // How many warnings libjpeg gave while decoding the picture held now.
  int WarningCount() const noexcept { return warnings_; }

 private:
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
  TPlacement placement_ = TPlacement::Natural;

  // shown_ holds the pixels; the others are decoded into and swapped in.
  TPixelBuffer shown_, work_, scratch_;
  TPixelBuffer backdropShown_, backdropWork_, backdropSmall_;
  TRgbPixels pixels_;
  TRgbPixels backdrop_;
  bool loaded_ = false;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t shownWidth_ = 0;
  std::int32_t shownHeight_ = 0;
  int warnings_ = 0;
  std::string dateTaken_;
};

}  // namespace ssaver
