#include "tools/pack/SettingsCommand.h"

#include <memory>

#include "archive/ArchiveWriter.h"
#include "archive/Pelican.h"
#include "archive/ShowSettings.h"
#include "platform/OutputFile.h"
#include "platform/Streams.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

namespace {

void Print(const TShowSettings& settings) {
  const std::string text = DescribeSettings(settings);
  WriteAllStdout(text.data(), text.size());
}

}  // namespace

int SettingsCommand(const std::vector<std::string>& words) {
  std::vector<std::string> rest = words;
  TShowSettings changes;
  try {
    changes = TakeSettingsOptions(rest);
  } catch (const ESettingsError& error) {
    throw UsageError(error.Message());
  }
  bool reset = false;
  std::vector<std::string> positional;
  for (const std::string& word : rest) {
    if (word == "--reset") {
      reset = true;
    } else if (word.size() > 1 && word[0] == '-') {
      throw UsageError("unknown option " + word);
    } else {
      positional.push_back(word);
    }
  }
  if (positional.size() != 1) throw UsageError("settings needs exactly one SHOW");
  const std::string& show = positional[0];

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

}  // namespace ssaver::tools
