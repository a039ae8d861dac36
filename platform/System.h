// Services of the operating system that the design expects of its platform.
#pragma once

#include <cstdint>
#include <string>

namespace ssaver {

// Full real path of the running executable, resolved once on the first call
// (call it early: a file later renamed over keeps the first answer).
const std::string& RunningExecutablePath();

// The characters that end a folder's name in a path: "/" on POSIX, "\\" and
// "/" on Windows.
extern const char* const kPathSeparators;

// Milliseconds since midnight, UTC.
std::uint32_t UtcMillisecondsOfDay();

// A high-resolution counter that moves between two calls.
std::uint64_t PerformanceCounter();

}  // namespace ssaver
