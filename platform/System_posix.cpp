#include "platform/System.h"

#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/Exception.h"

namespace ssaver {

const char* const kPathSeparators = "/";

const std::string& RunningExecutablePath() {
  static const std::string path = [] {
    char resolved[PATH_MAX];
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
    throw EFOpenError(RunningExecutablePath(), error.Reason());
  }
}

std::uint32_t UtcMillisecondsOfDay() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec % 86400) * 1000 +
                           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
  return static_cast<std::uint32_t>(ms);
}

std::uint64_t PerformanceCounter() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ULL +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace ssaver
