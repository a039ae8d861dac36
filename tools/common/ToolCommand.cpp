/*
 * Keeps the registry of commands and help sections and runs a tool from its command line.
 * Registration objects add their entries during static initialization; RunCommandTool later hands
 * Dispatch to RunTool, and Dispatch answers help and version requests itself or finds the command,
 * parses its words and calls its run function. The registries hold pointers only, so what is
 * registered must live as long as the program uses it.
 */
#include "tools/common/ToolCommand.h"

#include <algorithm>

#include "platform/Version.h"

namespace ssaver::tools {

namespace {

std::vector<const ToolCommand*>& Commands() {
  // Created on first use, because registrations in other source files may run before a
  // namespace-level vector here would have been constructed.
  static std::vector<const ToolCommand*> commands;
  return commands;
}

std::vector<const ToolHelpSection*>& Sections() {
  static std::vector<const ToolHelpSection*> sections;
  return sections;
}

void Print(const std::string& text) {
  WriteAllStdout(text.data(), text.size());
}

int Dispatch(const ToolFrontEnd& tool, const std::vector<std::string>& words) {
  if (words.empty()) throw UsageError("missing command");
  const std::string& first = words[0];
  if (first == "--help" || first == "-h") {
    Print(tool.toolHelp());
    return kExitOk;
  }
  if (first == "--version") {
    Print(std::string(tool.name) + " " + kSsaverVersion + "\n");
    return kExitOk;
  }
  if (first == "help") {
    if (words.size() == 1) {
      Print(tool.toolHelp());
      return kExitOk;
    }
    // Only the word right after "help" counts; further words are ignored.
    const ToolCommand* command = FindToolCommand(words[1]);
    if (command == nullptr) throw UsageError(UnknownCommandError(words[1], tool.wording));
    Print(tool.commandHelp(*command));
    return kExitOk;
  }
  // A lone "-" is not treated as an option and ends up as an unknown command.
  if (first.size() > 1 && first[0] == '-') {
    throw UsageError(UnknownOptionError(first, tool.wording));
  }
  const ToolCommand* command = FindToolCommand(first);
  if (command == nullptr) throw UsageError(UnknownCommandError(first, tool.wording));
  // Drops the command's own name, so parsing starts at its first argument.
  const CommandArguments arguments(std::span<const std::string>(words).subspan(1), command->options,
                                   tool.wording);
  if (arguments.HelpRequested()) {
    Print(tool.commandHelp(*command));
    return kExitOk;
  }
  return command->run(arguments);
}

}  // namespace

ToolCommandRegistration::ToolCommandRegistration(const ToolCommand& command) {
  Commands().push_back(&command);
}

const ToolCommand* FindToolCommand(std::string_view name) {
  for (const ToolCommand* command : Commands()) {
    if (name == command->name) return command;
  }
  return nullptr;
}

std::vector<const ToolCommand*> ToolCommands() {
  // Sorts a copy, leaving the registry in registration order. That order depends on how the
  // program was linked, so sorting by order and then name keeps the help texts the same from build
  // to build.
  std::vector<const ToolCommand*> commands = Commands();
  std::sort(commands.begin(), commands.end(), [](const ToolCommand* a, const ToolCommand* b) {
    if (a->order != b->order) return a->order < b->order;
    return std::string_view(a->name) < std::string_view(b->name);
  });
  return commands;
}

ToolHelpSectionRegistration::ToolHelpSectionRegistration(const ToolHelpSection& section) {
  Sections().push_back(&section);
}

std::string ToolSectionsHelp() {
  struct Part {
    int order;
    const char* text;
  };
  std::vector<Part> parts;
  for (const ToolCommand* command : ToolCommands())
    parts.push_back({command->order, command->help});
  for (const ToolHelpSection* section : Sections())
    parts.push_back({section->order, section->text});
  // The stable sort keeps ties as they were added: with equal order numbers, commands come first,
  // sorted by name, and then sections.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Part& a, const Part& b) { return a.order < b.order; });
  std::string text;
  for (const Part& part : parts) text += part.text;
  return text;
}

int RunCommandTool(const ToolFrontEnd& tool, const std::vector<std::string>& words) {
  return RunTool(tool.name, [&] { return Dispatch(tool, words); });
}

}  // namespace ssaver::tools
