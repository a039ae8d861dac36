#include "platform/NameEscaping.h"

#include <cstdint>

#include "platform/Format.h"

namespace ssaver {

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (shortest form, no
// surrogates, at most U+10FFFF), and its code point; 0 when malformed.
std::size_t Utf8Sequence(std::string_view s, std::size_t i, std::uint32_t& codePoint) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t length = 0;
  std::uint32_t min = 0;
  if (b0 < 0x80) {
    codePoint = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, min = 0x80, codePoint = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, min = 0x800, codePoint = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, codePoint = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// Characters that change the order or the lines of what follows them on a
// terminal: the bidirectional marks, embeddings, overrides and isolates,
// and the line and paragraph separators.
bool ReordersText(std::uint32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void AppendEscaped(std::string& out, unsigned char byte) {
  out += FormatText("\\x%02X", static_cast<unsigned>(byte));
}

std::string Escape(std::string_view name, bool backslash) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8Sequence(name, i, codePoint);
    const bool control = codePoint < 0x20 || codePoint == 0x7F ||
                         (codePoint >= 0x80 && codePoint < 0xA0) || ReordersText(codePoint);
    if (length == 0) {
      AppendEscaped(out, static_cast<unsigned char>(name[i]));
      ++i;
    } else if (control) {
      for (std::size_t k = 0; k < length; ++k)
        AppendEscaped(out, static_cast<unsigned char>(name[i + k]));
      i += length;
    } else if (backslash && codePoint == '\\') {
      out += "\\\\";
      ++i;
    } else {
      out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string EscapeName(std::string_view name) {
  return Escape(name, true);
}

std::string EscapeText(std::string_view text) {
  return Escape(text, false);
}

}  // namespace ssaver
