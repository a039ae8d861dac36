// The screen saver's program entry.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/BlackScreenForm.h"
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
  // The arguments as UTF-8, whatever the system's own form of them: the
  // policy is their one reader.
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  if (arguments == std::vector<std::string>{"--version"}) {
    std::printf("ssaver %s\n", kSsaverVersion);
    return 0;
  }
  Application.Initialize(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  TShowPolicy policy;
  try {
    policy = ChooseShowPolicy(arguments, std::getenv("XSCREENSAVER_WINDOW"));
  } catch (const EHostWindowError& error) {
    // Started by a host that we cannot follow: no window of ours over its own.
    WriteReportLine(Application.Title(), ReportText(error.Message()));
    return 1;
  }
  Application.SetRunPolicy(policy.Run);
  if (policy.SettingsError) {
    // A setting the show cannot run with: reported where this run reports
    // (a box standing alone, the line alone for a host), and no show.
    Application.HandleException(*policy.SettingsError);
    return 1;
  }
  // The application clears these when it frees the form: they must live
  // until it has.
  TMainForm* show = nullptr;
  TBlackScreenForm* blackScreen = nullptr;
  if (policy.Slideshow) {
    Application.CreateForm(show, std::move(policy));
  } else {
    // Configuration, password or a preview we do not draw into: the black
    // window alone, closed by input.
    Application.CreateForm(blackScreen);
  }
  Application.Run();
  return Application.ExitCode();
}
