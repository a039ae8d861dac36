// The table of files TRemoveOnSignal removes when the program is interrupted,
// shared by each platform's handler. The handler may run at any moment (a
// POSIX signal handler may make only async-signal-safe calls), so the paths
// sit in fixed storage, copied there beforehand in the system's own
// characters, and a slot is published only once whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>

namespace ssaver {

template <typename Char, std::size_t kMostChars>
class TRemovalSlots {
 public:
  // The slot now holding path; -1 when every slot is taken or path is too
  // long to hold (the file is then left where it is, as before arming).
  int Arm(std::basic_string_view<Char> path) {
    if (path.size() >= kMostChars) return -1;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < kSlots; ++i) {
      Slot& slot = slots_[i];
      if (slot.armed.load(std::memory_order_relaxed)) continue;
      path.copy(slot.path, path.size());
      slot.path[path.size()] = Char{};
      slot.armed.store(true, std::memory_order_release);
      return i;
    }
    return -1;
  }

  void Disarm(int slot) {
    if (slot < 0) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    slots_[slot].armed.store(false, std::memory_order_release);
  }

  // remove(const Char* path) for each armed slot, taking no lock: for a
  // signal handler, which may have interrupted an Arm.
  template <typename Remove>
  void RemoveArmed(Remove remove) const noexcept {
    for (const Slot& slot : slots_) {
      if (slot.armed.load(std::memory_order_acquire)) remove(slot.path);
    }
  }

  // The same from a thread of its own, which waits for an Arm or a Disarm
  // under way to finish first.
  template <typename Remove>
  void RemoveArmedLocked(Remove remove) {
    const std::lock_guard<std::mutex> lock(mutex_);
    RemoveArmed(remove);
  }

 private:
  static constexpr int kSlots = 8;
  struct Slot {
    std::atomic<bool> armed{false};
    Char path[kMostChars];
  };
  Slot slots_[kSlots];
  std::mutex mutex_;
};

}  // namespace ssaver
