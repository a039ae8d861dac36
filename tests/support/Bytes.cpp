/*
 * Makes repeatable test bytes, converts them to and from hexadecimal, and loads them into a stream
 * ready to be read.
 */
#include "tests/support/Bytes.h"

namespace ssaver::testing {

std::string Pattern(std::size_t n, std::uint32_t seed) {
  std::string bytes(n, '\0');
  for (char& c : bytes) {
    // A linear congruential step modulo 2^32. The low bits of such a sequence repeat quickly, so
    // the top byte is used: seed 1 gives 1103527590, whose top byte is 65.
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

Bytes PatternBytes(std::size_t n, std::uint32_t seed) {
  return AsBytes(Pattern(n, seed));
}

Bytes FromHex(std::string_view hex) {
  Bytes out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      // Skipped even between the two digits of one byte. A last digit without a partner is
      // dropped: "4EF" gives only 4E.
      continue;
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TMemoryStream StreamOf(std::string_view bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Writing leaves the position behind the last byte.
  stream.SetPosition(0);
  return stream;
}

}  // namespace ssaver::testing
