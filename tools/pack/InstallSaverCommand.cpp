// install-saver: a bound show registered with XScreenSaver (InstallSaver.h).
#include "tools/common/ToolCommand.h"
#include "tools/pack/InstallSaver.h"
#include "tools/pack/PackTool.h"

namespace ssaver::tools {
namespace {

int RunInstallSaver(const CommandArguments& arguments) {
  return InstallSaver(arguments.Operands());
}

const ToolCommand kInstallSaverCommand{
    .name = "install-saver",
    .summary = nullptr,
    .help = R"(install-saver  Registers the bound show SHOW with XScreenSaver for the
          current user: adds "/abs/path/SHOW --root" to the end of the
          programs list in ~/.xscreensaver (made when missing). Every other
          line is kept, the previous file is saved as ~/.xscreensaver.bak,
          and a show already in the list is not added again.

)",
    .options = {},
    .run = RunInstallSaver,
    .usage = "  ssaver-pack install-saver SHOW\n",
    .order = kInstallSaverHelpOrder,
};

const ToolCommandRegistration kRegistration{kInstallSaverCommand};

}  // namespace
}  // namespace ssaver::tools
