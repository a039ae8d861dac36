// Entry names are arbitrary bytes; shown on a terminal they must not break
// a line or drive it.
#pragma once

#include <string>
#include <string_view>

namespace ssaver {

// name with every byte that is not part of printable UTF-8 written as \xHH:
// C0 and C1 control characters, DEL, bytes of invalid UTF-8 (each byte that
// platform/Utf8.h decodes as U+FFFD, as a caption draws it), and the
// characters that reorder or break the text after them (bidirectional
// controls such as U+202E, U+2028 and U+2029). A backslash
// becomes "\\" so the escaped form reads back unambiguously.
std::string EscapeName(std::string_view name);

// text (a message, a path) escaped the same way, but with its backslashes as
// they are: shown, never read back, and on Windows they separate folders.
std::string EscapeText(std::string_view text);

}  // namespace ssaver
