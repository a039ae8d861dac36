// Windows has no SIGTERM for a console program: Ctrl+C, Ctrl+Break and the
// console's closing come as control events, on a thread of their own, and the
// default handling that follows ends the process.
#include <windows.h>

#include <mutex>
#include <string>

#include "platform/RemoveOnSignal.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

constexpr int kSlots = 8;

struct Slot {
  bool armed = false;
  std::wstring path;
};
Slot slots[kSlots];
std::mutex slotsMutex;

// The file may still be open in this process: a temporary file is opened with
// delete sharing, so that the deletion takes effect when the process ends.
BOOL WINAPI RemoveAndPassOn(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    const std::lock_guard<std::mutex> lock(slotsMutex);
    for (const Slot& slot : slots) {
      if (slot.armed) ::DeleteFileW(slot.path.c_str());
    }
  }
  return FALSE;
}

void InstallHandlerOnce() {
  static const bool installed = ::SetConsoleCtrlHandler(RemoveAndPassOn, TRUE) != 0;
  (void)installed;
}

}  // namespace

TRemoveOnSignal::TRemoveOnSignal(const std::string& path) {
  InstallHandlerOnce();
  const std::lock_guard<std::mutex> lock(slotsMutex);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].armed) continue;
    slots[i].path = WideFromUtf8(path);
    slots[i].armed = true;
    slot_ = i;
    return;
  }
}

TRemoveOnSignal::~TRemoveOnSignal() {
  if (slot_ < 0) return;
  const std::lock_guard<std::mutex> lock(slotsMutex);
  slots[slot_].armed = false;
}

}  // namespace ssaver
