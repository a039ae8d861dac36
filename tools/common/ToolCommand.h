// The commands of a command-line tool. A command lives in its own source
// file, with its help text beside it, and registers itself there with one
// line:
//
//   const ToolCommandRegistration kRegistration{kConvertCommand};
//
// The tool's main hands its command line to RunCommandTool, which finds the
// command by name, parses its options, answers --help and --version and runs
// it. A command reports failures by throwing: an Exception becomes
// "TOOL: MESSAGE" and status 1, a UsageError status 2 (ToolSupport.h).
// Only the commands linked into a tool's executable register, so each tool
// sees its own.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/CommandLine.h"

namespace ssaver::tools {

struct ToolCommand {
  const char* name;
  const char* summary;  // one line in the tool's help; nullptr when its help has none
  const char* help;     // the command's help text
  std::span<const CommandOption> options;
  int (*run)(const CommandArguments& arguments);  // answers the exit status
  const char* usage = nullptr;  // its lines of the tool's "Usage:" block, when it has one
  int order = 0;                // place in the tool's help; ties in name order
};

class ToolCommandRegistration {
 public:
  explicit ToolCommandRegistration(const ToolCommand& command);
};

const ToolCommand* FindToolCommand(std::string_view name);
// Every registered command, in help order.
std::vector<const ToolCommand*> ToolCommands();

// A part of the tool's help that belongs to no one command (the options
// several commands share), placed among the commands' help by its order.
struct ToolHelpSection {
  int order;
  const char* text;
};

class ToolHelpSectionRegistration {
 public:
  explicit ToolHelpSectionRegistration(const ToolHelpSection& section);
};

// The help texts of every command and section, in order, one after another.
std::string ToolSectionsHelp();

struct ToolFrontEnd {
  const char* name;  // "ssaver-codec"
  UsageWording wording;
  std::string (*toolHelp)();
  std::string (*commandHelp)(const ToolCommand& command);
};

// Runs the command line of a tool: "COMMAND [OPTIONS]", "COMMAND --help",
// "help [COMMAND]", "--help" and "--version" ("TOOL VERSION" on standard
// output); reports what escapes as RunTool does and answers the exit status.
int RunCommandTool(const ToolFrontEnd& tool, const std::vector<std::string>& words);

}  // namespace ssaver::tools
