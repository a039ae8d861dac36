// Building blocks for archives laid out by hand, byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ssaver::testing {

inline std::string I32(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

inline std::string U16(std::uint16_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// Data block: reserved byte, s, u, stored bytes (s is given apart so that
// it can lie).
inline std::string DataBlock(std::int32_t s, std::int32_t u, std::string_view stored) {
  return std::string(1, '\x00') + I32(s) + I32(u) + std::string(stored);
}
inline std::string DataBlock(std::string_view stored) {
  const auto size = static_cast<std::int32_t>(stored.size());
  return DataBlock(size, size, stored);
}

inline std::string Record(std::int32_t dataOffset, std::uint8_t flags, std::string_view name,
                          std::int32_t extra = 0) {
  return I32(dataOffset) + std::string(1, static_cast<char>(flags)) + I32(extra) +
         U16(static_cast<std::uint16_t>(name.size())) + std::string(name);
}

inline std::string EndRecord(std::uint16_t count, std::int32_t catalogueOffset,
                             std::string_view reserved = std::string_view("\0\0\0\0", 4)) {
  return std::string("PL\x05\x06", 4) + U16(count) + std::string(reserved) + I32(catalogueOffset);
}

inline std::string Trailer(std::int32_t length) {
  return I32(length) + std::string("PL\x08\x07", 4);
}

// An executable image followed by body and its trailer.
inline std::string Bound(std::string_view body, std::string_view image =
                                                    "\x7F"
                                                    "ELF image") {
  return std::string(image) + std::string(body) + Trailer(static_cast<std::int32_t>(body.size()));
}

// The 50 bytes that end a file holding one stored entry "a.jpg" of the
// bytes 01 02 03: its data block, catalogue, end record and trailer.
inline const std::string kOneEntryArchive(
    "\x00\x03\x00\x00\x00\x03\x00\x00\x00\x01\x02\x03\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x05\x00\x61\x2E\x6A\x70\x67\x50\x4C\x05\x06"
    "\x01\x00\x00\x00\x00\x00\x0C\x00\x00\x00\x2A\x00\x00\x00\x50\x4C"
    "\x08\x07",
    50);

}  // namespace ssaver::testing
