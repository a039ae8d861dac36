// The screen saver's program entry.
#include <vector>

#include "app/HostWindow.h"
#include "app/MainFrm.h"
#include "platform/Locale.h"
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
  if (const auto host = HostWindowFromArguments(Application.Arguments())) {
    Application.SetHostWindow(*host);
  }
  Application.CreateForm(MainForm);
  Application.Run();
  return Application.ExitCode();
}
