// Entry names are arbitrary bytes; shown on a terminal they must not break
// a line or drive it.
#pragma once

#include <string>
#include <string_view>

namespace ssaver {

// name with every byte that is not part of printable UTF-8 written as \xHH:
// C0 and C1 control characters, DEL, bytes of invalid UTF-8, and the
// characters that reorder or break the text after them (bidirectional
// controls such as U+202E, U+2028 and U+2029). A backslash
// becomes "\\" so the escaped form reads back unambiguously.
std::string EscapeName(std::string_view name);

}  // namespace ssaver
