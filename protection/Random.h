// The small random generator used for wiping: a seed from the clock and a
// linear congruential generator whose state the caller keeps.
#pragma once

#include <cstdint>

namespace ssaver {

// Milliseconds since midnight (UTC) xor both halves of the performance counter.
std::uint32_t TimeSeed();

// Overwrites size bytes of buffer and gives the new state. Each old byte is
// mixed into the state before it is replaced, so the output depends on the
// bytes it overwrites. An absent buffer or a size <= 0 gives state back.
std::uint32_t RandomizeBuffer(std::uint32_t state, void* buffer, std::int32_t size) noexcept;

}  // namespace ssaver
