// What a picture file says about itself before any pixel is decoded: its
// kind, its stored size, and the EXIF orientation and date taken (read by
// picture/PictureFactsReading.h, or by a decoder as it opens the picture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/Orientation.h"

namespace ssaver {

// The kinds of picture this layer reads.
enum class TPictureKind { Jpeg, Heif, Avif, Png, WebP, Tiff };
inline constexpr int kPictureKindCount = 6;

// "JPEG", "HEIF", "AVIF", "PNG", "WebP", "TIFF".
const char* PictureKindName(TPictureKind kind) noexcept;

// The kind of bytes by their signature (content, never a name); nothing when
// none matches.
std::optional<TPictureKind> RecognisePicture(std::span<const std::uint8_t> bytes) noexcept;

struct TPictureFacts {
  TPictureKind kind = TPictureKind::Jpeg;
  std::int32_t width = 0;  // as stored, before the orientation turns it
  std::int32_t height = 0;
  TOrientation orientation = TOrientation::Normal;
  // EXIF DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), else DateTimeDigitized,
  // else DateTime; empty when there is none.
  std::string takenAt;
  std::string iccProfile;  // empty: the picture is taken as sRGB
  // The pixels are stored as grey levels (only a grey profile applies to them).
  bool greyPixels = false;
  // Colour stored at full resolution (a 4:4:4 JPEG, the lossless formats),
  // which a re-encoded picture then keeps.
  bool fullChroma = false;
  // The decoder's reason when the picture is of a known kind but its decoder
  // refuses it (a broken header, a cut file); the other facts are then unset.
  std::string unreadable;
};

}  // namespace ssaver
