// UTF-8 decoded one way wherever a name or a text is read: for drawing a
// caption and for showing a name on a terminal alike. A well-formed sequence
// is the shortest form of a code point that is no surrogate and at most
// U+10FFFF; any other byte (a stray continuation byte, the start of a cut or
// overlong sequence such as C0 AF) stands for itself alone, and the next byte
// starts afresh.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ssaver {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct TUtf8Char {
  char32_t codePoint = 0;  // kReplacementCharacter when not valid
  std::size_t length = 1;  // bytes taken: 1 when not valid
  bool valid = false;
};

// The character that starts at text[at]; at must be below text.size().
TUtf8Char DecodeUtf8At(std::string_view text, std::size_t at) noexcept;

// Every character of text, each byte not in a well-formed sequence as one
// U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace ssaver
