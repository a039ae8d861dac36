#include "picture/jpeg/JpegDateTaken.h"

#include "picture/jpeg/JpegMetadata.h"

namespace ssaver {
namespace {

constexpr std::uint8_t kApp0 = 0xE0, kApp1 = 0xE1;
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

bool IsExifDate(const std::string& text) {
  static constexpr char kShape[] = "dddd:dd:dd dd:dd:dd";
  if (text.size() != sizeof kShape - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

// An APP1 segment: "Exif\0\0", a little-endian TIFF header, IFD0 with only
// the pointer to the EXIF IFD, and that IFD with only DateTimeOriginal.
std::string DateSegment(const std::string& takenAt) {
  std::string tiff;
  const auto u16 = [&](unsigned v) {
    tiff += static_cast<char>(v & 0xFF);
    tiff += static_cast<char>(v >> 8);
  };
  const auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  tiff += "II";
  u16(42);
  u32(8);  // IFD0
  u16(1);
  u16(0x8769);  // ExifIFDPointer, LONG
  u16(4);
  u32(1);
  u32(26);  // the EXIF IFD, after IFD0's 18 bytes
  u32(0);
  u16(1);
  u16(0x9003);  // DateTimeOriginal, ASCII with its NUL
  u16(2);
  u32(20);
  u32(44);  // the text, after the EXIF IFD's 18 bytes
  u32(0);
  tiff += takenAt;
  tiff += '\0';
  const std::size_t length = 2 + sizeof kExifHeader + tiff.size();
  std::string segment{'\xFF', static_cast<char>(kApp1), static_cast<char>(length >> 8),
                      static_cast<char>(length & 0xFF)};
  segment.append(kExifHeader, sizeof kExifHeader);
  return segment + tiff;
}

}  // namespace

std::optional<std::string> WithOnlyDateTaken(std::span<const std::uint8_t> jpeg,
                                             const std::string& takenAt) {
  std::optional<std::string> out = WithoutJpegMetadata(jpeg);
  if (!out || !IsExifDate(takenAt)) return out;
  // After the start of the image and a JFIF segment, which readers expect first.
  std::size_t at = 2;
  if (out->size() >= 6 && static_cast<std::uint8_t>((*out)[2]) == 0xFF &&
      static_cast<std::uint8_t>((*out)[3]) == kApp0) {
    at = 4 + ((std::size_t{static_cast<std::uint8_t>((*out)[4])} << 8) |
              static_cast<std::uint8_t>((*out)[5]));
    if (at > out->size()) return std::nullopt;
  }
  out->insert(at, DateSegment(takenAt));
  return out;
}

}  // namespace ssaver
