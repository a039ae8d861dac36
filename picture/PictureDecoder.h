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
#include "picture/PixelBuffer.h"

namespace ssaver {

enum class TPictureKind { Jpeg, Heif, Avif, Png, WebP, Tiff };
inline constexpr int kPictureKindCount = 6;

// "JPEG", "HEIF", "AVIF", "PNG", "WebP", "TIFF".
const char* PictureKindName(TPictureKind kind) noexcept;

// The format of bytes by their signature; nothing when none matches.
std::optional<TPictureKind> RecognisePicture(std::span<const std::uint8_t> bytes) noexcept;

// What a picture file says about itself.
struct TPictureFacts {
  TPictureKind Kind = TPictureKind::Jpeg;
  std::int32_t Width = 0;  // as stored, before Orientation turns it
  std::int32_t Height = 0;
  TOrientation Orientation = TOrientation::Normal;
  std::string IccProfile;  // empty: the picture is taken as sRGB
  std::string TakenAt;     // "YYYY:MM:DD HH:MM:SS" from EXIF, or empty
  // Colour stored at full resolution (a 4:4:4 JPEG, the lossless formats),
  // which a re-encoded picture then keeps.
  bool FullChroma = false;
};

class TPictureDecoder {
 public:
  virtual ~TPictureDecoder() = default;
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
