// Byte strings for tests: patterns, hexadecimal, and the bytes of a memory
// stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Streams.h"

namespace ssaver::testing {

using Bytes = std::vector<std::uint8_t>;

// n bytes with no short period, which do not compress: data that shows
// whether it arrived whole and in order. Another seed gives other bytes.
std::string Pattern(std::size_t n, std::uint32_t seed = 12345);
Bytes PatternBytes(std::size_t n, std::uint32_t seed = 12345);

// "4E F9 97" or "4ef997" to bytes; blanks are skipped.
Bytes FromHex(std::string_view hex);
// Lower-case hexadecimal, no blanks.
std::string ToHex(std::span<const std::uint8_t> bytes);
inline std::string ToHex(const void* data, std::size_t size) {
  return ToHex({static_cast<const std::uint8_t*>(data), size});
}

inline Bytes AsBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}
inline std::span<const std::uint8_t> ByteSpan(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::span<const std::byte> BytesOf(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}
inline std::string TextOf(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A memory stream holding bytes, positioned at its start.
TMemoryStream StreamOf(std::string_view bytes);
inline TMemoryStream StreamOf(std::span<const std::uint8_t> bytes) {
  return StreamOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
// Everything a memory stream holds.
inline std::string Text(const TMemoryStream& stream) {
  return TextOf(stream.Bytes());
}

}  // namespace ssaver::testing
