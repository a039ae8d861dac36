/*
 * Removes registered temporary files when SIGINT or SIGTERM arrives, then lets the signal end the
 * program. The constructor installs the handlers before it arms a slot, and the destructor disarms
 * that slot; the handler reads the same table without taking its lock.
 */
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include "platform/RemovalSlots.h"
#include "platform/RemoveOnSignal.h"

namespace ssaver {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

TRemovalSlots<char, PATH_MAX> slots;

extern "C" void RemoveAndRaise(int signal) {
  slots.RemoveArmed([](const char* path) { ::unlink(path); });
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
      // Both signals stay blocked while the handler runs, so neither interrupts the removal, and
      // the one it raises is delivered when it returns.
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
  slot_ = slots.Arm(path);
}

TRemoveOnSignal::~TRemoveOnSignal() {
  slots.Disarm(slot_);
}

}  // namespace ssaver
