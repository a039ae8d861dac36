// Whole numbers read from text that people type: command-line options,
// environment variables. One reader, so every program accepts the same forms.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace ssaver {

enum class TNumberBase {
  Decimal,
  // Hexadecimal after "0x" or "0X", octal after a leading "0", else decimal:
  // the forms C programs accept for ids.
  Prefixed,
};

// The number that text spells, when it is one and lies in [low, high]. The
// whole text must be digits, after a "-" only for a signed type: no blanks,
// no "+", nothing after the digits. A number too large for T is none.
template <std::integral T>
std::optional<T> ParseNumber(std::string_view text, T low, T high,
                             TNumberBase base = TNumberBase::Decimal) {
  int radix = 10;
  if (base == TNumberBase::Prefixed && text.size() > 1 && text[0] == '0') {
    const bool hex = text[1] == 'x' || text[1] == 'X';
    radix = hex ? 16 : 8;
    text.remove_prefix(hex ? 2 : 1);
    // "0x" alone, or a sign after the prefix, is no number.
    if (text.empty() || text[0] == '-') return std::nullopt;
  }
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, radix);
  if (text.empty() || error != std::errc() || stop != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

}  // namespace ssaver
