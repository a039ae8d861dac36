// TTimer: a component of a form that raises OnTimer every Interval
// milliseconds while Enabled. Ticks come from the form's message loop, so
// they run on the UI thread between other events. A tick that falls due while
// the loop is held up (a message box is open, a handler is slow) is not
// queued: however many intervals passed, one tick comes when the loop is back.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/Events.h"

namespace ssaver {

class TForm;

// Milliseconds on a monotonic clock, the time base of timers.
std::uint64_t ToolkitClockMilliseconds();

class TTimer : public TObject {
 public:
  static constexpr std::uint32_t kDefaultInterval = 1000;

  // The timer belongs to its owner form for the form's whole life.
  explicit TTimer(TForm& owner);
  ~TTimer() override;

  bool Enabled() const noexcept { return enabled_; }
  // Switching on starts a full interval from now.
  void SetEnabled(bool enabled);
  std::uint32_t Interval() const noexcept { return interval_; }
  // 0 stops the ticks. Changing it restarts the interval.
  void SetInterval(std::uint32_t interval);

  TNotifyEvent OnTimer;

  // For the message loop: when the next tick is due, if one will come.
  std::optional<std::uint64_t> DueAt() const noexcept;
  // True when a tick is due at now; the next one is then set to the first
  // whole interval after now, so missed ticks coalesce into this one.
  bool TakeDue(std::uint64_t now) noexcept;
  void DoTimer();

 private:
  void Restart();

  TForm& owner_;
  bool enabled_ = true;
  std::uint32_t interval_ = kDefaultInterval;
  std::uint64_t due_ = 0;
};

}  // namespace ssaver
