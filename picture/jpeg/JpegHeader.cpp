#include "picture/jpeg/JpegHeader.h"

#include <cstring>

namespace ssaver {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kSos = 0xDA, kApp1 = 0xE1, kApp2 = 0xE2;
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kIccHeader[] = "ICC_PROFILE";  // with its NUL

// Calls visit(code, payload) for each marker segment before the first scan
// until it answers true; false when the walk ends otherwise.
template <typename Visit>
bool WalkSegments(std::span<const std::uint8_t> jpeg, Visit visit) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != kSoi) return false;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t code = jpeg[at + 1];
    if (code == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
    if (code == kSos || length < 2 || at + 2 + length > jpeg.size()) return false;
    if (visit(code, jpeg.subspan(at + 4, length - 2))) return true;
    at += 2 + length;
  }
  return false;
}

// Frame headers: SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

}  // namespace

std::span<const std::uint8_t> JpegExifPayload(std::span<const std::uint8_t> jpeg) {
  std::span<const std::uint8_t> found;
  WalkSegments(jpeg, [&](std::uint8_t code, std::span<const std::uint8_t> payload) {
    if (code != kApp1 || payload.size() < sizeof kExifHeader ||
        std::memcmp(payload.data(), kExifHeader, sizeof kExifHeader) != 0) {
      return false;
    }
    found = payload;
    return true;
  });
  return found;
}

bool JpegCarriesIccProfile(std::span<const std::uint8_t> jpeg) {
  return WalkSegments(jpeg, [](std::uint8_t code, std::span<const std::uint8_t> payload) {
    return code == kApp2 && payload.size() >= sizeof kIccHeader &&
           std::memcmp(payload.data(), kIccHeader, sizeof kIccHeader) == 0;
  });
}

std::optional<TJpegFrameSize> JpegFrameSize(std::span<const std::uint8_t> jpeg) {
  std::optional<TJpegFrameSize> found;
  WalkSegments(jpeg, [&](std::uint8_t code, std::span<const std::uint8_t> payload) {
    if (!IsFrameHeader(code)) return false;
    // Precision, then height and width, big-endian.
    if (payload.size() >= 5) {
      const TJpegFrameSize size{(payload[3] << 8) | payload[4], (payload[1] << 8) | payload[2]};
      if (size.Width > 0 && size.Height > 0) found = size;
    }
    return true;
  });
  return found;
}

}  // namespace ssaver
