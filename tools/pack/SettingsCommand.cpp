// settings: the settings a show carries, printed, or written into the show's
// executable part (the archive's entries stay as they are) and then printed.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archive/Pelican.h"
#include "archive/ShowSettings.h"
#include "platform/Format.h"
#include "platform/NameEscaping.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"
#include "tools/pack/ShowEditing.h"

namespace ssaver::tools {
namespace {

// Each setting's options (a switch's two), then --reset.
std::vector<CommandOption> SettingsOptions() {
  std::vector<CommandOption> options;
  for (const TSettingRow& row : SettingRows()) {
    options.push_back({row.Name, row.Kind != TSettingKind::Switch});
    if (row.Negated != nullptr) options.push_back({row.Negated, false});
  }
  options.push_back({"reset", false});
  return options;
}

void Print(const TShowSettings& settings) {
  const std::string text = DescribeSettings(settings);
  WriteAllStdout(text.data(), text.size());
}

// The options given, each value read by its setting's own rule.
TShowSettings ChangesOf(const CommandArguments& arguments) {
  TShowSettings changes;
  for (const TSettingRow& row : SettingRows()) {
    if (row.Kind == TSettingKind::Switch) {
      const bool on = arguments.Has(row.Name), off = arguments.Has(row.Negated);
      if (on && off) {
        throw UsageError(
            FormatText("settings takes --%s or --%s, not both", row.Name, row.Negated));
      }
      if (on || off) row.Access.Set(changes, on ? 1 : 0);
    } else if (const std::string* value = arguments.Value(row.Name)) {
      try {
        row.Access.Set(changes, ParseSettingValue(row, *value));
      } catch (const ESettingsError& error) {
        throw UsageError(error.Message());
      }
    }
  }
  return changes;
}

// The settings show carries, read without an edit: printing needs no lock
// and no right to write.
TShowSettings SettingsOf(const std::string& show) {
  RefuseShowThatIsNoFile(show);
  TExtractFromEXE reader;
  reader.ExeFileName = show;
  RefuseWhatIsNoShow(reader, show);
  return reader.ReadSettings();
}

int RunSettings(const CommandArguments& arguments) {
  const std::vector<std::string>& operands = arguments.Operands();
  if (operands.size() != 1) throw UsageError("settings needs exactly one SHOW");
  const std::string& show = operands[0];
  const TShowSettings changes = ChangesOf(arguments);
  const bool reset = arguments.Has("reset");
  if (!reset && changes.Empty()) {
    Print(SettingsOf(show));
    return kExitOk;
  }

  // Locked from before it is read, as add and remove lock it.
  TShowEdit edit(show, TShowEditPart::Settings);
  const std::optional<TShowSettings> carried = edit.CarriedSettings();
  const TShowSettings wanted = (reset || !carried ? TShowSettings{} : *carried).Over(changes);
  try {
    ResolveShow(false, wanted, {});
  } catch (const ESettingsError& error) {
    throw UsageError(error.Message());
  }
  if (!carried) {
    // What a damaged record held is lost either way; the new one makes the
    // show start again.
    std::fprintf(stderr,
                 "ssaver-pack: warning: the settings record of %s is damaged; it is replaced\n",
                 EscapeText(show).c_str());
  }
  edit.RewriteSettings(wanted);
  Print(wanted);
  return kExitOk;
}

const std::vector<CommandOption> kOptions = SettingsOptions();

const std::string kHelp =
    R"(settings  Prints the settings SHOW carries, marking with "default" those it
          does not set. With options, writes them into SHOW first (replaced
          in one step), over those it carries; --reset drops all it carries
          before the options apply. The pictures stay as they are; add and
          remove keep a show's settings. SHOW is a show, or an executable
          (ELF or PE) shows are bound onto, in a regular file; a damaged
          settings record is replaced, with a warning, by --reset or new
          values.
)" + SettingsOptionsHelp() +
    "\n";

const ToolCommand kSettingsCommand{
    .name = "settings",
    .summary = nullptr,
    .help = kHelp.c_str(),
    .options = kOptions,
    .run = RunSettings,
    .usage =
        "  ssaver-pack settings SHOW [--duration S] [--fade S] [--placement P]\n"
        "                   [--shuffle|--no-shuffle] [--caption C] [--monitors M] [--reset]\n",
    .order = kSettingsHelpOrder,
};

const ToolCommandRegistration kRegistration{kSettingsCommand};

}  // namespace
}  // namespace ssaver::tools
