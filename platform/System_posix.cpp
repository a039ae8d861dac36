/*
 * Answers questions about the running process and its machine through /proc and the POSIX clocks.
 * The executable's path is looked up once and then shared, also by the error raised when opening
 * the image fails. Missing information comes back as an empty path or an empty optional, not as an
 * exception.
 */
#include "platform/System.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Exception.h"

namespace ssaver {

const char* const kPathSeparators = "/";

const std::string& RunningExecutablePath() {
  static const std::string path = [] {
    char resolved[PATH_MAX];
    // When the link cannot be resolved, the empty answer is kept for the whole run too.
    if (::realpath("/proc/self/exe", resolved) != nullptr) return std::string(resolved);
    return std::string();
  }();
  return path;
}

std::unique_ptr<TFileStream> OpenRunningExecutable(FileShare share) {
  try {
    // The kernel's link leads to the started image, not to what its path names now.
    return std::make_unique<TFileStream>("/proc/self/exe", FileOpen::Read, share);
  } catch (const EFOpenError& error) {
    // Rethrown so that the message names the real executable instead of the /proc link, with the
    // reason unchanged.
    throw EFOpenError(RunningExecutablePath(), error.Reason());
  }
}

std::uint32_t UtcMillisecondsOfDay() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // At 90061.5 seconds the remainder is 3661, giving 3661500; the largest result, 86399999, fits
  // in 32 bits.
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec % 86400) * 1000 +
                           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
  return static_cast<std::uint32_t>(ms);
}

std::uint64_t PerformanceCounter() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Nanoseconds on a clock that setting the time of day does not move.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ULL +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace ssaver

namespace ssaver {

std::optional<std::uint64_t> AvailableMemory() {
  // Linux's own estimate, which counts the caches it would drop.
  std::FILE* file = std::fopen("/proc/meminfo", "re");
  if (file == nullptr) return std::nullopt;
  std::optional<std::uint64_t> available;
  char line[256];
  unsigned long long kilobytes = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // Other lines fail to match and are skipped; if none matches, the answer stays empty. A value
    // of 2048 kB becomes 2097152 bytes.
    if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
      available = std::uint64_t{kilobytes} * 1024;
      break;
    }
  }
  std::fclose(file);
  return available;
}

}  // namespace ssaver
