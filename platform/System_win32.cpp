#include <windows.h>

#include <vector>

#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/WideText_win32.h"

namespace ssaver {

const char* const kPathSeparators = "\\/";

const std::string& RunningExecutablePath() {
  static const std::string path = [] {
    // The buffer grows until the whole path fits; long paths exceed MAX_PATH.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
      const DWORD n =
          ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return std::string();
      if (n < buffer.size()) return Utf8FromWide(std::wstring_view(buffer.data(), n));
      buffer.resize(buffer.size() * 2);
    }
  }();
  return path;
}

std::unique_ptr<TFileStream> OpenRunningExecutable(FileShare share) {
  // Windows keeps a running image from being written or removed, so its
  // path, resolved at start, still names the file that was started (unless
  // it was renamed away, which the system allows).
  return std::make_unique<TFileStream>(RunningExecutablePath(), FileOpen::Read, share);
}

std::uint32_t UtcMillisecondsOfDay() {
  SYSTEMTIME now;
  ::GetSystemTime(&now);
  return ((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds;
}

std::uint64_t PerformanceCounter() {
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart);
}

}  // namespace ssaver

namespace ssaver {

std::optional<std::uint64_t> AvailableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return std::nullopt;
  return status.ullAvailPhys;
}

}  // namespace ssaver
