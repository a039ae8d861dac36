// UTF-8 <-> UTF-16 at the boundary with the Windows API: inside, every text is
// UTF-8 in a std::string; the wide API gets and gives UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace ssaver {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace ssaver
