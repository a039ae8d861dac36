// The screen saver's program entry.
#include <cstdlib>
#include <vector>

#include "app/HostWindowChoice.h"
#include "app/MainFrm.h"
#include "platform/Locale.h"
#include "platform/ReportLine.h"
#include "platform/StandardStreams.h"
#include "platform/System.h"
#include "toolkit/Application.h"

int main(int argc, char** argv) {
  using namespace ssaver;
  // Resolved now: the file may be renamed over or removed while we run.
  RunningExecutablePath();
  InitLocaleFromEnvironment();
  // The arguments as UTF-8, whatever the system's own form of them.
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  std::vector<const char*> utf8{argc > 0 ? argv[0] : ""};
  for (const std::string& argument : arguments) utf8.push_back(argument.c_str());
  Application.Initialize(static_cast<int>(utf8.size()), utf8.data());
  try {
    if (const auto window =
            ChooseHostWindow(Application.Arguments(), std::getenv("XSCREENSAVER_WINDOW"))) {
      Application.HostIn(*window);
    }
  } catch (const EHostWindowError& error) {
    // Started by a host that we cannot follow: no window of ours over its own.
    WriteReportLine(Application.Title(), ReportText(error.Message()));
    return 1;
  }
  Application.CreateForm(MainForm);
  Application.Run();
  return Application.ExitCode();
}
