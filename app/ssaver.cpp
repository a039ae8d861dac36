// The screen saver's program entry.
#include <cstdlib>
#include <vector>

#include "app/HostWindowChoice.h"
#include "app/MainFrm.h"
#include "app/ShowPolicy.h"
#include "platform/Locale.h"
#include "platform/ReportLine.h"
#include "platform/StandardStreams.h"
#include "platform/System.h"
#include "platform/Version.h"
#include "toolkit/Application.h"

int main(int argc, char** argv) {
  using namespace ssaver;
  // Resolved now: the file may be renamed over or removed while we run.
  RunningExecutablePath();
  InitLocaleFromEnvironment();
  // The arguments as UTF-8, whatever the system's own form of them.
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  if (arguments == std::vector<std::string>{"--version"}) {
    std::printf("ssaver %s\n", kSsaverVersion);
    return 0;
  }
  std::vector<const char*> utf8{argc > 0 ? argv[0] : ""};
  for (const std::string& argument : arguments) utf8.push_back(argument.c_str());
  Application.Initialize(static_cast<int>(utf8.size()), utf8.data());
  const char* hostVariable = std::getenv("XSCREENSAVER_WINDOW");
  TShowPolicy policy;
  try {
    policy = ChooseShowPolicy(Application.Arguments(), hostVariable);
  } catch (const EHostWindowError& error) {
    // Started by a host that we cannot follow: no window of ours over its own.
    WriteReportLine(Application.Title(), ReportText(error.Message()));
    return 1;
  } catch (const ESettingsError& error) {
    // A setting the show cannot run with: reported where this run would
    // report (a box standing alone, the line alone for a host), and no show.
    try {
      if (const auto window = ChooseHostWindow(Application.Arguments(), hostVariable)) {
        Application.SetRunPolicy(TRunPolicy::InHostWindow(*window));
      }
    } catch (const EHostWindowError&) {
      Application.SetRunPolicy(TRunPolicy::InHostWindow(0));
    }
    Application.HandleException(error);
    return 1;
  }
  Application.SetRunPolicy(policy.Run);
  TMainForm* form = nullptr;
  Application.CreateForm(form, std::move(policy));
  Application.Run();
  return Application.ExitCode();
}
