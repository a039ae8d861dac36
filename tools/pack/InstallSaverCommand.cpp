// install-saver: a bound show registered with a screen-saver host
// (InstallSaver.h): XScreenSaver by default, MATE with --host mate.
#include "tools/common/ToolCommand.h"
#include "tools/pack/InstallSaver.h"
#include "tools/pack/PackTool.h"

namespace ssaver::tools {
namespace {

// Picks the host and refuses options that belong to the other one before any installing starts.
// The operands are passed on unchecked, as InstallSaver checks them itself through CheckedShow.
int RunInstallSaver(const CommandArguments& arguments) {
  const std::string* host = arguments.Value("host");
  if (host == nullptr || *host == "xscreensaver") {
    // Without this check "install-saver --prefix DIR SHOW" would ignore the folder and edit the
    // user's resource file instead; now it ends in a usage error that names --prefix.
    for (const char* option : {"prefix", "select"}) {
      if (arguments.Has(option)) {
        throw UsageError(std::string("install-saver takes --") + option + " with --host mate only");
      }
    }
    // The flag is turned round here: XScreenSaver selects the show unless --add-only is given,
    // whereas MATE below selects it only when --select is given.
    return InstallSaver(arguments.Operands(), !arguments.Has("add-only"));
  }
  if (*host == "mate") {
    if (arguments.Has("add-only")) {
      throw UsageError("install-saver takes --add-only for XScreenSaver only");
    }
    // The prefix is a pointer, so that an option not given stays distinct from one given with a
    // value; the default is left to InstallMateSaver.
    return InstallMateSaver(arguments.Operands(), arguments.Value("prefix"),
                            arguments.Has("select"));
  }
  // The comparison is exact, so "MATE" in capitals or an empty value ends here too.
  throw UsageError("--host takes xscreensaver or mate");
}

// The flag after each name tells whether the option takes a value: --host and --prefix do, the
// other two stand alone. This vector is filled at program start, so it has to stay above the
// command that uses it.
const std::vector<CommandOption> kOptions = {
    {"add-only", false}, {"host", true}, {"prefix", true}, {"select", false}};

const ToolCommand kInstallSaverCommand{
    .name = "install-saver",
    .summary = nullptr,
    .help = R"(install-saver  Registers the bound show SHOW with a screen-saver host.
          XScreenSaver (the default, --host xscreensaver), for the current
          user: adds "/abs/path/SHOW --root" to the end of the programs list
          in ~/.xscreensaver (made when missing) and selects it ("mode: one",
          "selected:" its number in the list, counted from 0), so that the
          daemon runs it; --add-only only adds it. Every other line is kept,
          the previous file is saved as ~/.xscreensaver.bak, and a show
          already in the list is not added again. A running daemon reads the
          changed file by itself before it next blanks the screen; it is
          neither started nor restarted.
          --host mate: copies SHOW to
          PREFIX/lib/mate-screensaver/mate-screensaver/ssaver-show and puts
          the entry PREFIX/share/applications/screensavers/ssaver.desktop
          beside MATE's own (PREFIX: /usr, which needs root; --prefix DIR
          for a package's tree). It prints the gsettings commands that
          choose the show for the user who runs them; --select runs them.

)",
    .options = kOptions,
    .run = RunInstallSaver,
    .usage =
        "  ssaver-pack install-saver [--add-only] SHOW\n"
        "  ssaver-pack install-saver --host mate [--prefix DIR] [--select] SHOW\n",
    .order = kInstallSaverHelpOrder,
};

// Has to stay last: objects in one file are initialised from top to bottom, and this one needs the
// finished command.
const ToolCommandRegistration kRegistration{kInstallSaverCommand};

}  // namespace
}  // namespace ssaver::tools
