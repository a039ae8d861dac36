#include "picture/jpeg/JpegMetadata.h"

#include <cstring>

namespace ssaver {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kCom = 0xFE;
constexpr std::uint8_t kApp0 = 0xE0, kApp2 = 0xE2, kApp14 = 0xEE, kApp15 = 0xEF;

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

bool IsIccProfile(std::span<const std::uint8_t> payload) {
  static constexpr char kIcc[] = "ICC_PROFILE";  // with its NUL
  return payload.size() >= sizeof kIcc && std::memcmp(payload.data(), kIcc, sizeof kIcc) == 0;
}

bool Keeps(std::uint8_t marker, std::span<const std::uint8_t> payload) {
  if (marker == kCom) return false;
  if (marker < kApp0 || marker > kApp15) return true;
  return marker == kApp0 || marker == kApp14 || (marker == kApp2 && IsIccProfile(payload));
}

}  // namespace

std::optional<std::string> WithoutJpegMetadata(std::span<const std::uint8_t> jpeg) {
  const std::size_t size = jpeg.size();
  if (size < 2 || jpeg[0] != 0xFF || jpeg[1] != kSoi) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(jpeg.data()), 2);
  const auto copy = [&](std::size_t from, std::size_t to) {
    out.append(reinterpret_cast<const char*>(jpeg.data()) + from, to - from);
  };
  std::size_t at = 2;
  while (at < size) {
    // Entropy-coded data (after a scan header) runs to the next marker that
    // is neither a stuffed 0xFF00 nor a restart marker.
    std::size_t marker = at;
    for (;;) {
      const void* ff = std::memchr(jpeg.data() + marker, 0xFF, size - marker);
      marker =
          ff ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - jpeg.data()) : size;
      if (marker + 1 >= size) break;
      const std::uint8_t next = jpeg[marker + 1];
      if (next != 0x00 && next != 0xFF && !StandsAlone(next)) break;
      ++marker;
    }
    if (marker + 1 >= size) {
      copy(at, size);  // a file cut short in its data: decoders show what is there
      break;
    }
    copy(at, marker);
    const std::uint8_t code = jpeg[marker + 1];
    if (code == kEoi) {
      copy(marker, marker + 2);
      break;
    }
    if (marker + 4 > size) return std::nullopt;
    const std::size_t length = (std::size_t{jpeg[marker + 2]} << 8) | jpeg[marker + 3];
    const std::size_t end = marker + 2 + length;
    if (length < 2 || end > size) return std::nullopt;
    if (Keeps(code, jpeg.subspan(marker + 4, length - 2))) copy(marker, end);
    at = end;
    // Before a scan's data only marker segments follow one another.
    if (code != kSos) {
      if (at < size && jpeg[at] != 0xFF) return std::nullopt;
    }
  }
  return out;
}

}  // namespace ssaver
