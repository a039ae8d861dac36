/*
 * Decodes UTF-8 strictly, one character at a time. DecodeUtf8 walks the text by the length each
 * step reports; a bad byte advances it by exactly 1, so the loop always ends.
 */
#include "platform/Utf8.h"

namespace ssaver {

TUtf8Char DecodeUtf8At(std::string_view text, std::size_t at) noexcept {
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t length = 0;
  char32_t min = 0, codePoint = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, min = 0x80, codePoint = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, min = 0x800, codePoint = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, codePoint = b0 & 0x07;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  // Subtracting cannot wrap, as at is below text.size().
  if (length > text.size() - at) return {kReplacementCharacter, 1, false};
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if ((b & 0xC0) != 0x80) return {kReplacementCharacter, 1, false};
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  // Refuses overlong forms by the minimum for the length: E0 80 AF gathers 0x2F, below 0x800.
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return {kReplacementCharacter, 1, false};
  }
  return {codePoint, length, true};
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // Each character takes at least one byte, so this is enough.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const TUtf8Char c = DecodeUtf8At(text, at);
    out.push_back(c.codePoint);
    at += c.length;
  }
  return out;
}

}  // namespace ssaver
