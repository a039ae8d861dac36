// The screen saver's program entry.
#include <cstdio>
#include <cstdlib>

#include "app/HostWindowChoice.h"
#include "app/MainFrm.h"
#include "platform/Locale.h"
#include "platform/System.h"
#include "toolkit/Application.h"

int main(int argc, char** argv) {
  using namespace ssaver;
  // Resolved now: the file may be renamed over or removed while we run.
  RunningExecutablePath();
  InitLocaleFromEnvironment();
  Application.Initialize(argc, argv);
  try {
    if (const auto window =
            ChooseHostWindow(Application.Arguments(), std::getenv("XSCREENSAVER_WINDOW"))) {
      Application.HostIn(*window);
    }
  } catch (const EHostWindowError& error) {
    // Started by a host that we cannot follow: no window of ours over its own.
    std::fprintf(stderr, "%s: %s\n", Application.Title().c_str(),
                 ReportText(error.Message()).c_str());
    return 1;
  }
  Application.CreateForm(MainForm);
  Application.Run();
  return Application.ExitCode();
}
