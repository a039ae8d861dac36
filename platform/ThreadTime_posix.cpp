/*
 * Reads the calling thread's CPU clock and gives zero when the clock cannot be read.
 */
#include <time.h>

#include "platform/ThreadTime.h"

namespace ssaver {

std::chrono::nanoseconds ThreadProcessorTime() noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return {};
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace ssaver
