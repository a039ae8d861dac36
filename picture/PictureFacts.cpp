/*
 * Tells a picture's kind from its leading bytes alone. Fixed signatures are tried first, and what
 * matches none of them is examined as an ISO base media file, whose brands separate AVIF from
 * HEIF. Input too short for a signature simply fails to match it.
 */
#include "picture/PictureFacts.h"

#include <algorithm>
#include <cstring>

namespace ssaver {

const char* PictureKindName(TPictureKind kind) noexcept {
  switch (kind) {
    case TPictureKind::Jpeg:
      return "JPEG";
    case TPictureKind::Heif:
      return "HEIF";
    case TPictureKind::Avif:
      return "AVIF";
    case TPictureKind::Png:
      return "PNG";
    case TPictureKind::WebP:
      return "WebP";
    case TPictureKind::Tiff:
      return "TIFF";
  }
  return "?";
}

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* text) {
  // The length comes from strlen, so a signature passed here cannot contain a zero byte.
  const std::size_t n = std::strlen(text);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// An ISO base media file (HEIF, AVIF) says what it is in its first box,
// "ftyp": a major brand and a list of compatible ones.
std::optional<TPictureKind> IsobmffKind(std::span<const std::uint8_t> bytes) {
  if (!StartsWith(bytes, 4, "ftyp") || bytes.size() < 16) return std::nullopt;
  const std::size_t boxSize = std::size_t{bytes[0]} << 24 | std::size_t{bytes[1]} << 16 |
                              std::size_t{bytes[2]} << 8 | bytes[3];
  // The brand search stays inside both the box and the data, and a declared size below 16 still
  // leaves the major brand readable. A box size of 24 in a longer file gives end 24, so compatible
  // brands are looked for at 16 and 20.
  const std::size_t end = std::min(bytes.size(), std::max<std::size_t>(boxSize, 16));
  const auto brandAt = [&](std::size_t at, const char* brand) {
    return StartsWith(bytes.first(end), at, brand);
  };
  for (const char* brand : {"avif", "avis"}) {
    if (brandAt(8, brand)) return TPictureKind::Avif;
  }
  for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx"}) {
    if (brandAt(8, brand)) return TPictureKind::Heif;
  }
  // A generic major brand ("mif1", "msf1"): the compatible ones tell.
  bool heif = brandAt(8, "mif1") || brandAt(8, "msf1");
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    if (brandAt(at, "avif") || brandAt(at, "avis")) return TPictureKind::Avif;
    // HEIF is only remembered here, because an AVIF brand later in the list takes precedence.
    heif = heif || brandAt(at, "heic") || brandAt(at, "heix") || brandAt(at, "mif1");
  }
  if (heif) return TPictureKind::Heif;
  return std::nullopt;
}

}  // namespace

std::optional<TPictureKind> RecognisePicture(std::span<const std::uint8_t> bytes) noexcept {
  if (StartsWith(bytes, 0, "\xFF\xD8\xFF")) return TPictureKind::Jpeg;
  if (StartsWith(bytes, 0, "\x89PNG\r\n\x1A\n")) return TPictureKind::Png;
  if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP")) return TPictureKind::WebP;
  // Classic and big TIFF in either byte order.
  for (const char* magic : {"II*", "MM", "II+"}) {
    if (!StartsWith(bytes, 0, magic)) continue;
    // The big-endian mark has its zero byte before the '*' or '+', where a C string would end, so
    // "MM" is matched alone and the other two bytes are tested here.
    if (magic[1] == 'M' && bytes.size() >= 4 && (bytes[3] == '*' || bytes[3] == '+') &&
        bytes[2] == 0) {
      return TPictureKind::Tiff;
    }
    if (magic[1] == 'I' && bytes.size() >= 4 && bytes[3] == 0) return TPictureKind::Tiff;
  }
  return IsobmffKind(bytes);
}

}  // namespace ssaver
