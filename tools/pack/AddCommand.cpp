// add: pictures added to the end of a bound show, rewritten in place.
#include "platform/StandardStreams.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/BindProgress.h"
#include "tools/pack/PackTool.h"
#include "tools/pack/PictureOptions.h"
#include "tools/pack/ShowEditing.h"

namespace ssaver::tools {
namespace {

int RunAdd(const CommandArguments& arguments) {
  const std::vector<std::string>& operands = arguments.Operands();
  if (operands.empty()) throw UsageError("add needs SHOW");
  // The first operand is SHOW, so a picture on the command line makes at least two; with
  // --from-list, SHOW alone is enough.
  if (operands.size() < 2 && !arguments.Has("from-list")) {
    throw UsageError("add needs at least one picture");
  }
  BindSettings settings = BindSettingsOf(arguments);
  const PictureRequest request =
      PictureRequestOf(arguments, {operands.begin() + 1, operands.end()});
  // settings.password is a plain pointer that owns nothing, so this string is declared here, where
  // it lives until the rewrite is over.
  SecretString passwordFromFile;
  ChooseEncryptionPassword(arguments, "add", passwordFromFile, settings);

  // The show is locked for the edit from before it is read.
  TShowEdit edit(operands[0], TShowEditPart::Pictures);
  edit.CheckNewEntries(settings);
  // The names already in the show go along, since the new entries join them in one archive.
  const ChosenPictures chosen = ChoosePictures(request, edit.EntryNames());
  BindProgress progress(chosen.pictures.size(), StandardErrorIsTerminal());
  const BindTotals totals = edit.Rewrite({}, chosen.pictures, settings, progress);
  // Wipes the progress line before the summary is written.
  progress.Finish();
  Summarise(arguments, totals, chosen);
  return kExitOk;
}

// Has to stand before kAddCommand, whose options member is a span over this vector: objects in one
// source file are initialised in order, and a span taken earlier would not see these elements.
const std::vector<CommandOption> kOptions = WithPictureOptions({});

const ToolCommand kAddCommand{
    .name = "add",
    .summary = nullptr,
    .help = R"(add       Rewrites SHOW, a bound show, with the pictures added after its
          entries, under the same rules; SHOW is replaced in one step.
          Entries already in SHOW are kept as they are stored: encrypted ones
          need no password.
)",
    .options = kOptions,
    .run = RunAdd,
    .usage = "  ssaver-pack add SHOW [PICTURE OPTIONS] PICTURE...\n",
    .order = kAddHelpOrder,
};

const ToolCommandRegistration kRegistration{kAddCommand};

}  // namespace
}  // namespace ssaver::tools
