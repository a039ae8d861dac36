// settings: the settings a show carries, printed, or written into the show's
// executable part (the archive's entries stay as they are) and then printed.
#include <cstdio>
#include <optional>

#include "archive/Pelican.h"
#include "archive/ShowSettings.h"
#include "platform/NameEscaping.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"
#include "tools/pack/ShowEditing.h"

namespace ssaver::tools {
namespace {

constexpr CommandOption kSettingsOptions[] = {
    {"duration", true}, {"fade", true},     {"placement", true},   {"caption", true},
    {"monitors", true}, {"shuffle", false}, {"no-shuffle", false}, {"reset", false},
};

void Print(const TShowSettings& settings) {
  const std::string text = DescribeSettings(settings);
  WriteAllStdout(text.data(), text.size());
}

// The options given, read by the same rules as the show's command line.
TShowSettings ChangesOf(const CommandArguments& arguments) {
  if (arguments.Has("shuffle") && arguments.Has("no-shuffle")) {
    throw UsageError("settings takes --shuffle or --no-shuffle, not both");
  }
  std::vector<std::string> words;
  for (const char* name : {"duration", "fade", "placement", "caption", "monitors"}) {
    if (const std::string* value = arguments.Value(name)) {
      words.push_back(std::string("--") + name + "=" + *value);
    }
  }
  for (const char* name : {"shuffle", "no-shuffle"}) {
    if (arguments.Has(name)) words.push_back(std::string("--") + name);
  }
  try {
    return TakeSettingsOptions(words);
  } catch (const ESettingsError& error) {
    throw UsageError(error.Message());
  }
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
    ResolveSettings(wanted, TPlacement::Natural);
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

const ToolCommand kSettingsCommand{
    .name = "settings",
    .summary = nullptr,
    .help = R"(settings  Prints the settings SHOW carries, marking with "default" those it
          does not set. With options, writes them into SHOW first (replaced
          in one step), over those it carries; --reset drops all it carries
          before the options apply. The pictures stay as they are; add and
          remove keep a show's settings.
  --duration S   seconds per picture, 0.5 to 3600 (default 1)
  --fade S       seconds of cross-fade, 0 (a cut) to half the duration
  --placement P  natural, fit, fill or blur (default natural; fit in a
                 host's window)
  --shuffle, --no-shuffle  every picture once per round in a new order
  --caption C    none, name, date or both (default none)
  --monitors M   same (one picture on every monitor) or each (default same)

)",
    .options = kSettingsOptions,
    .run = RunSettings,
    .usage =
        "  ssaver-pack settings SHOW [--duration S] [--fade S] [--placement P]\n"
        "                   [--shuffle|--no-shuffle] [--caption C] [--monitors M] [--reset]\n",
    .order = kSettingsHelpOrder,
};

const ToolCommandRegistration kRegistration{kSettingsCommand};

}  // namespace
}  // namespace ssaver::tools
