// TPictureDecoder: one picture file of any format the binder reads (JPEG,
// HEIF, AVIF, PNG, WebP, TIFF), recognised by its content, never its name.
// Opening reads what is known without the pixels: the size, how the picture
// is to be turned, its ICC profile, when it was taken. Decoding gives 8-bit
// R G B: alpha composited onto black, 16 bits reduced with rounding, palette
// and grey made RGB; of a file with several images, its primary (first) one.
// Every decoder keeps to the limits of picture/PictureError.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "picture/Orientation.h"
#include "picture/PictureFacts.h"
#include "picture/PixelBuffer.h"

namespace ssaver {

class TPictureDecoder {
 public:
  virtual ~TPictureDecoder() = default;

  // Every field but unreadable, read when the decoder was made.
  const TPictureFacts& Facts() const noexcept { return facts_; }

  // Decodes the picture once into buffer, at its full size or at a smaller
  // one not below atLeast where the format can decode smaller for less
  // (JPEG's DCT scaling). Throws EPicture.
  virtual TRgbView Decode(std::int32_t atLeastWidth, std::int32_t atLeastHeight,
                          TPixelBuffer& buffer) = 0;

 protected:
  TPictureFacts facts_;
};

// Opens the picture in data, which must stay alive and unchanged while the
// decoder lives. Throws EPicture with the reason when the bytes are no
// picture of a known format or its decoder refuses them (EJPEG for JPEG).
std::unique_ptr<TPictureDecoder> OpenPicture(std::span<const std::uint8_t> data);

}  // namespace ssaver
