// The screen saver's program entry.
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
  Application.CreateForm(MainForm);
  Application.Run();
  return Application.ExitCode();
}
