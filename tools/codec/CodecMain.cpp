// ssaver-codec: the protection framework on the command line.
#include <string>
#include <vector>

#include "platform/Format.h"
#include "platform/StandardStreams.h"
#include "tools/codec/FormatNumbersHelp.h"
#include "tools/common/ToolCommand.h"

namespace ssaver::tools {
namespace {

// Closes the general help as well as each command's help, so the statuses are stated in one place.
constexpr const char* kExitStatusHelp =
    "\nExit status: 0 on success, 1 on failure, 2 for a wrong command line.\n";

std::string ToolHelp() {
  std::string text =
      "Usage: ssaver-codec COMMAND [OPTIONS]\n"
      "       ssaver-codec COMMAND --help\n"
      "       ssaver-codec --version\n"
      "\n"
      "The ssaver protection framework on the command line. Commands read their\n"
      "data from standard input (or the files named) and write it to standard\n"
      "output; messages go to standard error as 'ssaver-codec: MESSAGE'.\n"
      "\n"
      "Commands:\n";
  // The list comes from the commands that registered themselves, already sorted by ToolCommands(),
  // so a newly registered command gets its row without a change here.
  for (const ToolCommand* command : ToolCommands()) {
    text += FormatText("  %-10s %s\n", command->name, command->summary);
  }
  text += '\n';
  text += StringFormatNumbersHelp();
  text += kExitStatusHelp;
  return text;
}

std::string CommandHelp(const ToolCommand& command) {
  return std::string(command.help) + StringFormatNumbersHelp() + kExitStatusHelp;
}

// Holds pointers to the two help functions rather than finished texts. The text is built only when
// help is asked for, after main has started, when the registrations made during static
// initialization can be seen.
constexpr ToolFrontEnd kCodec{"ssaver-codec", UsageWording::Quoted, ToolHelp, CommandHelp};

}  // namespace
}  // namespace ssaver::tools

int main(int argc, char** argv) {
  return ssaver::tools::RunCommandTool(ssaver::tools::kCodec,
                                       ssaver::CommandLineArguments(argc, argv));
}
