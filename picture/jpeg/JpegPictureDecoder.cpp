// JPEG behind the common decoder interface: TJpegDecoder, with the ICC
// profile (APP2 "ICC_PROFILE" segments in sequence) and the EXIF date.
#include <algorithm>
#include <cstring>
#include <map>

#include "picture/Exif.h"
#include "picture/Fit.h"
#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"
#include "picture/jpeg/JpegDecoder.h"

namespace ssaver::picture_detail {
namespace {

constexpr std::uint8_t kMarkerStart = 0xFF;
constexpr std::uint8_t kApp1 = 0xE1, kApp2 = 0xE2, kStartOfScan = 0xDA;

// The APP1 EXIF payload and the ICC profile, from the segments before the
// first scan.
void ReadSegments(std::span<const std::uint8_t> data, TPictureFacts& facts) {
  // Keyed by chunk number, so the chunks are joined in numeric order whatever their order in the
  // file.
  std::map<int, std::span<const std::uint8_t>> iccChunks;
  bool exifSeen = false;
  for (std::size_t at = 2; at + 4 <= data.size();) {
    if (data[at] != kMarkerStart) break;
    const std::uint8_t marker = data[at + 1];
    if (marker == kMarkerStart) {  // fill byte
      ++at;
      continue;
    }
    // These markers end the walk: a scan's data follows the first, and the others (restart, start
    // and end of image) have no length field.
    if (marker == kStartOfScan || (marker >= 0xD0 && marker <= 0xD9)) break;
    const std::size_t length = std::size_t{data[at + 2]} << 8 | data[at + 3];
    // The length counts its own two bytes, so a value below 2 would make length - 2 wrap around. A
    // length of 16 means 14 payload bytes and the next marker at at + 18.
    if (length < 2 || at + 2 + length > data.size()) break;
    const std::span<const std::uint8_t> payload = data.subspan(at + 4, length - 2);
    static constexpr char kIcc[] = "ICC_PROFILE";  // with its NUL: 12 bytes
    if (marker == kApp1 && !exifSeen && payload.size() >= 6 &&
        std::memcmp(payload.data(), "Exif\0\0", 6) == 0) {
      exifSeen = true;
      facts.takenAt = ReadExifFacts(payload).takenAt;
    } else if (marker == kApp2 && payload.size() > 14 &&
               std::memcmp(payload.data(), kIcc, sizeof kIcc) == 0) {
      // Byte 12 is the chunk's number and the profile data starts after byte 13. Of chunks with
      // the same number, emplace keeps the first.
      iccChunks.emplace(payload[12], payload.subspan(14));
    }
    at += 2 + length;
  }
  // Chunks numbered 1..n, all present; anything else is no profile.
  int expected = 1;
  std::size_t size = 0;
  for (const auto& [number, chunk] : iccChunks) {
    // Chunks 1 and 3 stop here, as 2 was expected; iccProfile stays untouched while a date already
    // found is kept.
    if (number != expected++) return;
    size += chunk.size();
  }
  // Checked before anything is appended, so a profile that is too large is dropped whole rather
  // than cut.
  if (size > kMaxPictureMetadata) return;
  for (const auto& [number, chunk] : iccChunks) {
    facts.iccProfile.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  }
}

// Fills the facts when constructed and leaves the pixels to jpeg_, which reads the header first
// and throws EJPEG if it is refused, before ReadSegments runs. The data must outlive this object,
// and as jpeg_ decodes once, so does Decode.
class TJpegPictureDecoder final : public TPictureDecoder {
 public:
  explicit TJpegPictureDecoder(std::span<const std::uint8_t> data) : jpeg_(data) {
    facts_.kind = TPictureKind::Jpeg;
    facts_.width = jpeg_.Width();
    facts_.height = jpeg_.Height();
    facts_.orientation = jpeg_.Orientation();
    facts_.fullChroma = jpeg_.Chroma() == TChroma::Full444;
    facts_.greyPixels = jpeg_.Chroma() == TChroma::Gray;
    ReadSegments(data, facts_);
  }

  TRgbView Decode(std::int32_t atLeastWidth, std::int32_t atLeastHeight,
                  TPixelBuffer& buffer) override {
    const int eighths = DctEighthsFor({facts_.width, facts_.height},
                                      {std::max(atLeastWidth, 1), std::max(atLeastHeight, 1)});
    return jpeg_.DecodeScaled(eighths, buffer);
  }

 private:
  TJpegDecoder jpeg_;
};

}  // namespace

std::unique_ptr<TPictureDecoder> OpenJpeg(std::span<const std::uint8_t> data) {
  return std::make_unique<TJpegPictureDecoder>(data);
}

}  // namespace ssaver::picture_detail
