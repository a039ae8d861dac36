/*
 * Keeps the time of a timer's next tick: Restart sets it a full interval ahead, DueAt reports it,
 * TakeDue moves it on, and DoTimer raises the event.
 */
#include "toolkit/Timer.h"

#include <chrono>

#include "toolkit/Form.h"

namespace ssaver {

std::uint64_t ToolkitClockMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TTimer::TTimer(TForm& owner) : owner_(owner) {
  owner_.AddTimer(this);
  Restart();
}

TTimer::~TTimer() {
  // The form must still exist here.
  owner_.RemoveTimer(this);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(std::uint32_t interval) {
  interval_ = interval;
  Restart();
}

void TTimer::Restart() {
  due_ = ToolkitClockMilliseconds() + interval_;
}

std::optional<std::uint64_t> TTimer::DueAt() const noexcept {
  if (!enabled_ || interval_ == 0) return std::nullopt;
  return due_;
}

bool TTimer::TakeDue(std::uint64_t now) noexcept {
  if (!enabled_ || interval_ == 0 || now < due_) return false;
  // With due_ 1000, interval_ 300 and now 1950, three whole intervals have passed, so due_ becomes
  // 1000 + 900 + 300 = 2200.
  due_ += (now - due_) / interval_ * interval_ + interval_;
  return true;
}

void TTimer::DoTimer() {
  if (OnTimer) OnTimer(*this);
}

}  // namespace ssaver
