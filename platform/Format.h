// printf-style formatting of the system's message texts ("%s", "%d").
#pragma once

#include <string>

namespace ssaver {

// Formats like snprintf into a std::string of whatever length is needed.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ssaver
