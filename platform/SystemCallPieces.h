// The loop of a file stream's read or write: one system call moves at most
// 1 GiB, so a larger count takes several, and a short one is followed by
// another until the count is done, the end is met or a call fails.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ssaver {

// step(done, chunk) moves up to chunk bytes at offset done of the caller's
// buffer and answers how many it moved: 0 at the end, negative on failure.
// Answers the total moved.
template <typename Step>
std::int64_t TransferInPieces(std::int64_t count, Step step) {
  constexpr std::int64_t kMostPerCall = std::int64_t{1} << 30;
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t n = step(done, std::min(count - done, kMostPerCall));
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace ssaver
