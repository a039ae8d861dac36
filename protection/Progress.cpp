/*
 * Hands progress from coding passes to the one global handler, scaling 64-bit counts down to its
 * 32-bit interface first.
 */
#include "protection/Progress.h"

#include <cstdint>
#include <limits>

namespace ssaver {

TProgressHandler ProgressHandler;

void ReportProgress(TProtection* sender, std::int32_t current, std::int32_t total) {
  if (ProgressHandler) ProgressHandler.callback(ProgressHandler.context, sender, current, total);
}

void ReportLargeProgress(TProtection* sender, std::int64_t current, std::int64_t total) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // A total of 2^32 is halved twice, to 2^30, because 2^31 is still one above the maximum.
  while (total > kMax) {
    total >>= 1;
    current >>= 1;
  }
  ReportProgress(sender, static_cast<std::int32_t>(current), static_cast<std::int32_t>(total));
}

}  // namespace ssaver
