// Progress notification of coding passes: one process-wide handler, none at
// start. Passes report (0, total) before their first block, (done, total)
// after each block and (0, 0) when they end, also by an exception.
#pragma once

#include <cstdint>
#include <utility>

namespace ssaver {

class TProtection;

using ProgressCallback = void (*)(void* context, TProtection* sender, std::int32_t current,
                                  std::int32_t total);

struct TProgressHandler {
  ProgressCallback callback = nullptr;
  void* context = nullptr;
  explicit operator bool() const noexcept { return callback != nullptr; }
};

// The handler every pass reports to. A plain global: passes run on one thread.
extern TProgressHandler ProgressHandler;

// Sets ProgressHandler for its own lifetime and then puts back the one it
// found, also when an exception ends the scope.
class ScopedProgressHandler {
 public:
  explicit ScopedProgressHandler(TProgressHandler handler)
      : previous_(std::exchange(ProgressHandler, handler)) {}
  ~ScopedProgressHandler() { ProgressHandler = previous_; }
  ScopedProgressHandler(const ScopedProgressHandler&) = delete;
  ScopedProgressHandler& operator=(const ScopedProgressHandler&) = delete;

 private:
  TProgressHandler previous_;
};

// Calls ProgressHandler with its context when it is set.
void ReportProgress(TProtection* sender, std::int32_t current, std::int32_t total);

// For passes whose size may not fit 32 bits: current and total are shifted
// right by the same amount until total fits, so ratios survive. Totals that
// fit are reported unchanged.
void ReportLargeProgress(TProtection* sender, std::int64_t current, std::int64_t total);

}  // namespace ssaver
