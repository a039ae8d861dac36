// TStopSignal: asks long work on another thread to stop, at once (Stop, from
// any thread) or once the work has used its budget of processor time. The
// budget is the working thread's own time from Begin, so a busy machine
// stretches the work but never ends it early. The work calls Begin, then
// polls Stopped() where it can give up, on its own thread; afterwards
// OverBudget() tells a stop for time from one that was asked for.
#pragma once

#include <atomic>
#include <chrono>

#include "platform/ThreadTime.h"

namespace ssaver {

class TStopSignal {
 public:
  explicit TStopSignal(std::chrono::nanoseconds budget = std::chrono::nanoseconds::max()) noexcept
      : budget_(budget) {}

  void Stop() noexcept { stopped_.store(true, std::memory_order_relaxed); }

  // On the working thread.
  void Begin() noexcept { start_ = ThreadProcessorTime(); }
  bool Stopped() const noexcept { return stopped_.load(std::memory_order_relaxed) || OverBudget(); }
  bool OverBudget() const noexcept { return ThreadProcessorTime() - start_ >= budget_; }

 private:
  std::atomic<bool> stopped_{false};
  std::chrono::nanoseconds budget_;
  std::chrono::nanoseconds start_{};
};

}  // namespace ssaver
