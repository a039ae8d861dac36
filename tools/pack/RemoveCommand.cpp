// remove: entries taken out of a bound show, rewritten in place.
#include "tools/common/ToolCommand.h"
#include "tools/pack/BindProgress.h"
#include "tools/pack/PackTool.h"
#include "tools/pack/ShowEditing.h"

namespace ssaver::tools {
namespace {

int RunRemove(const CommandArguments& arguments) {
  const std::vector<std::string>& operands = arguments.Operands();
  // Also guarantees that begin() + 1 below is a valid start of the names.
  if (operands.size() < 2) throw UsageError("remove needs SHOW and at least one NAME");
  BindProgress progress(0, false);
  // The TShowEdit is a temporary that lasts to the end of this statement, so the show stays held
  // for the whole rewrite and is let go before the function returns.
  TShowEdit(operands[0], TShowEditPart::Pictures)
      .Rewrite({operands.begin() + 1, operands.end()}, {}, {}, progress);
  return kExitOk;
}

const ToolCommand kRemoveCommand{
    .name = "remove",
    .summary = nullptr,
    .help = R"(remove    Rewrites SHOW without the entries named NAME (as stored, or escaped
          as list shows them); a NAME that SHOW does not hold refuses the
          whole change, and so does removing every entry.

)",
    .options = {},
    .run = RunRemove,
    .usage = "  ssaver-pack remove SHOW NAME...\n",
    .order = kRemoveHelpOrder,
};

// Must stay below kRemoveCommand: objects within one source file are initialised in the order they
// are written.
const ToolCommandRegistration kRegistration{kRemoveCommand};

}  // namespace
}  // namespace ssaver::tools
