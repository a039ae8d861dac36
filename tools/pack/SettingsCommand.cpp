// settings: the settings a show carries, printed, or written into the show's
// executable part (the archive's entries stay as they are) and then printed.
#include <memory>

#include "archive/ArchiveWriter.h"
#include "archive/Pelican.h"
#include "archive/ShowSettings.h"
#include "platform/OutputFile.h"
#include "platform/Streams.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"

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

int RunSettings(const CommandArguments& arguments) {
  const std::vector<std::string>& operands = arguments.Operands();
  if (operands.size() != 1) throw UsageError("settings needs exactly one SHOW");
  const std::string& show = operands[0];
  const TShowSettings changes = ChangesOf(arguments);
  const bool reset = arguments.Has("reset");

  auto reader = std::make_unique<TExtractFromEXE>();
  reader->ExeFileName = show;
  const TShowSettings carried = reader->ReadSettings();
  if (!reset && changes.Empty()) {
    Print(carried);
    return kExitOk;
  }
  const TShowSettings wanted = (reset ? TShowSettings{} : carried).Over(changes);
  try {
    ResolveSettings(wanted, TPlacement::Natural);
  } catch (const ESettingsError& error) {
    throw UsageError(error.Message());
  }
  // The image without its old record, the new record, then the archive and
  // trailer byte for byte: the trailer's length counts only the archive.
  const std::int64_t image = reader->ExecutableSizeWithoutSettings();
  const std::int64_t archiveStart = reader->ExecutableSize();
  TOutputFile out(show);
  {
    TFileStream file(show, FileOpen::Read, FileShare::DenyNone);
    if (image > 0) out.Stream().CopyFrom(file, image);
    WriteSettingsRecord(out.Stream(), wanted);
    file.SetPosition(archiveStart);
    const std::int64_t tail = file.Size() - archiveStart;
    if (tail > 0) out.Stream().CopyFrom(file, tail);
  }
  // Let go before replacing: Windows replaces no file open without delete sharing.
  reader.reset();
  out.Commit(true);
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
