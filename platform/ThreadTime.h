// The processor time the calling thread has used: what a piece of work
// costs, whatever else the machine is doing.
#pragma once

#include <chrono>

namespace ssaver {

std::chrono::nanoseconds ThreadProcessorTime() noexcept;

}  // namespace ssaver
