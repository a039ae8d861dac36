// TJpegDecoder: one JPEG picture read with libjpeg-turbo, header first, then
// only the pixels that are wanted: a window of the picture at natural size
// (rows above it skipped, columns cropped to whole iMCUs, nothing after its
// last row parsed), or the whole picture at a DCT scale of n/8.
//
// The header is read when the decoder is made; every failure is EJPEG as
// described in picture/JpegError.h. A decoder decodes once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "picture/Orientation.h"
#include "picture/PixelBuffer.h"
#include "picture/jpeg/JpegError.h"
#include "platform/StopSignal.h"

namespace ssaver {

// How the colour of a picture is stored.
enum class TChroma { Gray, Full444, Half422, Quarter420, Other };

class TJpegDecoder {
 public:
  // Reads the header of data, which must stay alive and unchanged while the
  // decoder lives. Throws EJPEG, also for pictures over kMaxPicturePixels.
  explicit TJpegDecoder(std::span<const std::uint8_t> data);
  ~TJpegDecoder();
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;

  std::int32_t Width() const noexcept;
  std::int32_t Height() const noexcept;
  TChroma Chroma() const noexcept;
  // The EXIF orientation tag of the first APP1 segment, parsed on first use;
  // Normal when there is none or it cannot be read.
  TOrientation Orientation() const;
  // The EXIF date taken of the first APP1 segment (see ExifDate.h).
  std::string DateTaken() const;

  // Decodes rows top..top+height-1 and at least columns left..left+width-1
  // into buffer and returns the view whose first pixel is (left, top). The
  // window must lie inside the picture.
  TRgbView DecodeWindow(std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height, TPixelBuffer& buffer);
  // Decodes the whole picture scaled by eighths/8 (1..8), each side rounded up.
  TRgbView DecodeScaled(int eighths, TPixelBuffer& buffer);

  // From now on a decode gives up with EJPEG ("bad progression") once stop
  // says so (stop outlives the decoder; null: never).
  void StopOn(const TStopSignal* stop) noexcept;

  // How many warnings libjpeg gave so far.
  int WarningCount() const noexcept;

  struct State;  // libjpeg's, internal

 private:
  std::unique_ptr<State> state_;
};

// The size of a width x height picture decoded at eighths/8, as libjpeg rounds it.
std::int32_t ScaledSide(std::int32_t side, int eighths) noexcept;

}  // namespace ssaver
