// Name comparison under the collation of the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace ssaver {

// Takes the collation (and character classes) from the environment. Call once
// at program start, before any comparison.
void InitLocaleFromEnvironment();

// True when the two texts are byte-identical or the locale's collation sorts
// them equal. Letter case matters in every locale we meet, as collation sorts
// case apart. Embedded zero bytes are compared too, not taken as ends.
bool LocaleTextEquals(std::string_view a, std::string_view b);

// The system's collation of two texts without zero bytes: the user's default
// locale on Windows, the C library's collation on POSIX.
bool CollationEquals(std::string_view a, std::string_view b);

// Keys for finding equal texts by hashing instead of comparing each pair:
// two texts have equal LocaleTextKeys exactly when LocaleTextEquals holds,
// and equal CollationKeys (texts without zero bytes) exactly when
// CollationEquals holds. The keys mean nothing else and are not ordered.
std::string LocaleTextKey(std::string_view text);
std::string CollationKey(std::string_view text);

}  // namespace ssaver
