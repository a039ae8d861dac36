/*
 * Produces cheap wiping noise from a clock-based seed and a generator that folds each overwritten
 * byte into its state.
 */
#include "protection/Random.h"

#include "platform/System.h"

namespace ssaver {

std::uint32_t TimeSeed() {
  const std::uint64_t counter = PerformanceCounter();
  return UtcMillisecondsOfDay() ^ static_cast<std::uint32_t>(counter) ^
         static_cast<std::uint32_t>(counter >> 32);
}

std::uint32_t RandomizeBuffer(std::uint32_t state, void* buffer, std::int32_t size) noexcept {
  if (buffer == nullptr || size <= 0) return state;
  auto* p = static_cast<unsigned char*>(buffer);
  for (std::int32_t i = 0; i < size; ++i) {
    state ^= p[i];
    state = state * 134775813u + 1u;
    // The top byte is taken because the low bits of such a generator repeat soonest.
    p[i] = static_cast<unsigned char>(state >> 24);
  }
  return state;
}

}  // namespace ssaver
