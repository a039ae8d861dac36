// The byte layout of a bound archive, shared by the reader and the binder.
//
//   file  = executable image | body (L bytes) | trailer (8 bytes)
//   body  = data blocks | catalogue records | end record (14 bytes)
//
// trailer:    int32 L, trailer magic "PL" 08 07
// end record: end magic "PL" 05 06, uint16 record count, 4 reserved bytes,
//             int32 catalogue offset
// record:     int32 data offset, uint8 flags, int32 extra value,
//             uint16 name length n, n name bytes
// data block: 1 reserved byte, int32 stored size s, int32 uncompressed size u,
//             s stored bytes
//
// Numbers are little-endian; offsets count from the first byte of the body.
// Flags: bit 7 marks encrypted stored bytes, bits 0 to 6 are the compression
// value (0 stored as is, anything else one zlib stream).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ssaver::archive_format {

inline constexpr std::uint8_t kTrailerMagic[4] = {0x50, 0x4C, 0x08, 0x07};
inline constexpr std::uint8_t kEndMagic[4] = {0x50, 0x4C, 0x05, 0x06};

inline constexpr std::int64_t kTrailerSize = 8;
inline constexpr std::int64_t kEndRecordSize = 14;
inline constexpr std::int64_t kRecordFixedSize = 11;
inline constexpr std::int64_t kDataHeaderSize = 9;

inline constexpr std::uint8_t kEncryptedFlag = 0x80;
inline constexpr std::uint8_t kCompressionMask = 0x7F;

inline constexpr std::int64_t kMaxEntries = 65535;
inline constexpr std::int64_t kMaxNameLength = 65535;
inline constexpr std::int64_t kMaxInt32 = 0x7FFFFFFF;
// Sizes and offsets are signed 32-bit fields: an entry's stored bytes, and
// the whole body, hold at most 2 GiB less one byte.
inline constexpr std::int64_t kMaxEntrySize = kMaxInt32;
inline constexpr std::int64_t kMaxBodySize = kMaxInt32;

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int32_t LoadI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreI32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace ssaver::archive_format
