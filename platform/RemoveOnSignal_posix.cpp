#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/RemoveOnSignal.h"

namespace ssaver {

namespace {

constexpr int kSlots = 8;
constexpr int kSignals[] = {SIGINT, SIGTERM};

// The handler may only make async-signal-safe calls: the paths are copied
// into fixed storage beforehand, and a slot is published only once whole.
struct Slot {
  std::atomic<bool> armed{false};
  char path[PATH_MAX];
};
Slot slots[kSlots];
std::mutex slotsMutex;

extern "C" void RemoveAndRaise(int signal) {
  for (Slot& slot : slots) {
    if (slot.armed.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

void InstallHandlersOnce() {
  static const bool installed = [] {
    for (const int signal : kSignals) {
      struct sigaction current {};
      ::sigaction(signal, nullptr, &current);
      // nohup and friends ignore a signal on purpose.
      if (current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = RemoveAndRaise;
      ::sigemptyset(&action.sa_mask);
      for (const int other : kSignals) ::sigaddset(&action.sa_mask, other);
      ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

TRemoveOnSignal::TRemoveOnSignal(const std::string& path) {
  InstallHandlersOnce();
  if (path.size() >= PATH_MAX) return;
  const std::lock_guard<std::mutex> lock(slotsMutex);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].armed.load(std::memory_order_relaxed)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].armed.store(true, std::memory_order_release);
    slot_ = i;
    return;
  }
}

TRemoveOnSignal::~TRemoveOnSignal() {
  if (slot_ < 0) return;
  const std::lock_guard<std::mutex> lock(slotsMutex);
  slots[slot_].armed.store(false, std::memory_order_release);
}

}  // namespace ssaver
