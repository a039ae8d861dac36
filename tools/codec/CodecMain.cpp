// ssaver-codec: the protection framework on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/StandardStreams.h"
#include "tools/codec/CodecCommand.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

constexpr const char* kToolName = "ssaver-codec";

void Print(const std::string& text) {
  WriteAllStdout(text.data(), text.size());
}

std::string ToolHelp() {
  std::string text =
      "Usage: ssaver-codec COMMAND [OPTIONS]\n"
      "       ssaver-codec COMMAND --help\n"
      "\n"
      "The ssaver protection framework on the command line. Commands read their\n"
      "data from standard input (or the files named) and write it to standard\n"
      "output; messages go to standard error as 'ssaver-codec: MESSAGE'.\n"
      "\n"
      "Commands:\n";
  for (const CodecCommand* command : CodecCommands()) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-10s %s\n", command->name, command->summary);
    text += line;
  }
  text += '\n';
  text += StringFormatNumbersHelp();
  text += "\nExit status: 0 on success, 1 on failure, 2 for a wrong command line.\n";
  return text;
}

std::string CommandHelp(const CodecCommand& command) {
  return std::string(command.help) + StringFormatNumbersHelp() +
         "\nExit status: 0 on success, 1 on failure, 2 for a wrong command line.\n";
}

int Main(const std::vector<std::string>& words) {
  if (words.empty()) throw UsageError("missing command");
  const std::string& first = words[0];
  if (first == "--help" || first == "-h") {
    Print(ToolHelp());
    return kExitOk;
  }
  if (first == "help") {
    if (words.size() == 1) {
      Print(ToolHelp());
      return kExitOk;
    }
    const CodecCommand* command = FindCodecCommand(words[1]);
    if (command == nullptr) throw UsageError("unknown command '" + words[1] + "'");
    Print(CommandHelp(*command));
    return kExitOk;
  }
  if (!first.empty() && first[0] == '-') throw UsageError("unknown option '" + first + "'");
  const CodecCommand* command = FindCodecCommand(first);
  if (command == nullptr) throw UsageError("unknown command '" + first + "'");
  const CodecArguments arguments(std::span<const std::string>(words).subspan(1), command->options);
  if (arguments.HelpRequested()) {
    Print(CommandHelp(*command));
    return kExitOk;
  }
  return command->run(arguments);
}

}  // namespace
}  // namespace ssaver::tools

int main(int argc, char** argv) {
  const std::vector<std::string> words = ssaver::CommandLineArguments(argc, argv);
  return ssaver::tools::RunTool(ssaver::tools::kToolName,
                                [&] { return ssaver::tools::Main(words); });
}
