// Windows has no SIGTERM for a console program: Ctrl+C, Ctrl+Break and the
// console's closing come as control events, on a thread of their own, and the
// default handling that follows ends the process.
#include <windows.h>

#include "platform/RemovalSlots.h"
#include "platform/RemoveOnSignal.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

// The longest path the system's wide calls take, with its terminator.
TRemovalSlots<wchar_t, 32768> slots;

// The file may still be open in this process: a temporary file is opened with
// delete sharing, so that the deletion takes effect when the process ends.
BOOL WINAPI RemoveAndPassOn(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    slots.RemoveArmedLocked([](const wchar_t* path) { ::DeleteFileW(path); });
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
  slot_ = slots.Arm(WideFromUtf8(path));
}

TRemoveOnSignal::~TRemoveOnSignal() {
  slots.Disarm(slot_);
}

}  // namespace ssaver
