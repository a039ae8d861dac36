// printf-style formatting of the system's message texts ("%s", "%d").
#pragma once

#include <string>

// The checks of C99's printf (%zu, %lld) on every compiler; mingw-w64 checks
// the system runtime's dialect under the name printf, and its C99 printf is
// used throughout (__USE_MINGW_ANSI_STDIO).
#if defined(__MINGW32__)
#define SSAVER_PRINTF_ARCHETYPE gnu_printf
#else
#define SSAVER_PRINTF_ARCHETYPE printf
#endif

namespace ssaver {

// Formats like snprintf into a std::string of whatever length is needed.
std::string FormatText(const char* format, ...)
    __attribute__((format(SSAVER_PRINTF_ARCHETYPE, 1, 2)));

}  // namespace ssaver
