// TJPEGImage: a JPEG picture decoded with libjpeg at load, held as 24-bit RGB.
//
// Pictures are untrusted input. libjpeg's errors become EJPEG ("JPEG error #%d"
// with libjpeg's message code, as listed in jerror.h) instead of ending the
// process; its warnings (a truncated file, for example) are not errors, and
// the picture then holds what libjpeg decoded. Two limits keep a hostile file
// from eating the machine or the UI thread:
//   - a picture of more than kMaxPicturePixels pixels is refused with the
//     "image too big" code before its pixels are allocated;
//   - a file that needs more than kMaxJpegScans scans (a progressive file
//     whose scans go on and on) is refused with the "bad progression" code.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Exception.h"
#include "platform/Streams.h"
#include "toolkit/Graphics.h"

namespace ssaver {

inline constexpr const char* kJPEGError = "JPEG error #%d";
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 27;
inline constexpr int kMaxJpegScans = 500;

// The picture error.
class EJPEG : public Exception {
 public:
  explicit EJPEG(int messageCode);
  int MessageCode() const noexcept { return messageCode_; }

 private:
  int messageCode_;
};

// libjpeg's message codes that this class raises itself.
int JpegImageTooBigCode() noexcept;
int JpegBadProgressionCode() noexcept;
int JpegOutOfMemoryCode() noexcept;

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  // Replaces the picture with the JPEG data from the stream's position to its
  // end and leaves the stream at its end. On EJPEG the picture is unchanged.
  void LoadFromStream(TStream& stream);

  bool Empty() const override { return pixels_ == nullptr; }
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  TRgbPixels Pixels() const override;

  // How many warnings libjpeg gave while decoding the picture held now.
  int WarningCount() const noexcept { return warnings_; }

 private:
  std::unique_ptr<std::uint8_t[]> pixels_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  int warnings_ = 0;
};

}  // namespace ssaver
