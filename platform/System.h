// Services of the operating system: the running executable's path, the time
// of day and a performance counter.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Streams.h"

namespace ssaver {

// Full real path of the running executable, resolved once on the first call
// (call it early: a file later renamed over keeps the first answer).
const std::string& RunningExecutablePath();

// The characters that end a folder's name in a path: "/" on POSIX, "\\" and
// "/" on Windows.
extern const char* const kPathSeparators;

// The running program's own image, opened for reading with share: the file
// that was started, even when its path has since been renamed over or
// removed. Raises "Cannot open file %s" with RunningExecutablePath().
std::unique_ptr<TFileStream> OpenRunningExecutable(FileShare share);

// Milliseconds since midnight, UTC.
std::uint32_t UtcMillisecondsOfDay();

// A high-resolution counter that moves between two calls.
std::uint64_t PerformanceCounter();

// Bytes of memory the system could give now without swapping; nothing when
// it does not say.
std::optional<std::uint64_t> AvailableMemory();

}  // namespace ssaver
