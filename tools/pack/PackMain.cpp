// ssaver-pack's entry: the tool's help around its commands' own.
#include <string>
#include <vector>

#include "picture/ChildDecoding.h"
#include "platform/Locale.h"
#include "platform/StandardStreams.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"

namespace ssaver::tools {
namespace {

constexpr const char* kTailHelp =
    R"(OUT (--output) that is new or a regular file is replaced in one step and
keeps an existing file's mode; a device, FIFO or /dev/stdout is written in
place; a link is written through. Interrupted by SIGINT or SIGTERM, no
temporary file is left behind.

Passwords are never taken from the command line. --password-file PWFILE
reads one from a file, a pipe or a FIFO: its bytes (1 MiB at most), less one
trailing line break ("\n" or "\r\n"). Without it the password is the archive password setting: the
environment variable SSAVER_ARCHIVE_PASSWORD when set and not empty, else the
password file $XDG_CONFIG_HOME/ssaver/password (default
~/.config/ssaver/password) when it exists (it must be a regular file of the
user's that group and others can neither read nor write, or the command
fails saying why), else the default built into this program.

Exit status: 0 on success, 1 on failure, 2 for a wrong command line.
Messages go to standard error as "ssaver-pack: MESSAGE".
)";

// Usage lines come first, then the sections, then the tail. No line break is added after a
// command's usage, so each usage text has to end with its own, as list's does. --help and
// --version are not taken from the commands' usage and are written out here.
std::string ToolHelp() {
  std::string text = "Usage:\n";
  for (const ToolCommand* command : ToolCommands()) text += command->usage;
  text += "  ssaver-pack --help\n  ssaver-pack --version\n\n";
  return text + ToolSectionsHelp() + kTailHelp;
}

// The commands' help is one text, the tool's.
std::string CommandHelp(const ToolCommand& /*command*/) {
  return ToolHelp();
}

// Holds the help functions, not their text, so the help is put together when it is called for and
// not while the commands are still registering.
constexpr ToolFrontEnd kPack{kPackToolName, UsageWording::Plain, ToolHelp, CommandHelp};

}  // namespace
}  // namespace ssaver::tools

int main(int argc, char** argv) {
  // This and the locale call come before RunCommandTool, so both have been dealt with by the time
  // a command runs. Keep new work that depends on either below them.
  ssaver::ServeOrEnableChildDecoding(argc, argv);
  ssaver::InitLocaleFromEnvironment();
  return ssaver::tools::RunCommandTool(ssaver::tools::kPack,
                                       ssaver::CommandLineArguments(argc, argv));
}
