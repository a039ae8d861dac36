/*
 * Adds the calling thread's kernel and user times, and gives zero when the system refuses them.
 */
#include <windows.h>

#include "platform/ThreadTime.h"

namespace ssaver {

std::chrono::nanoseconds ThreadProcessorTime() noexcept {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return {};
  const auto ticks = [](const FILETIME& t) {
    // Widened before the shift: a 32-bit value cannot be shifted by 32.
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // In units of 100 ns.
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

}  // namespace ssaver
