/*
 * Merges and checks the settings before anything is written, so a merge that cannot stand leaves
 * output as it was.
 */
#include "archive/ShowFront.h"

#include "archive/ArchiveWriter.h"
#include "archive/Pelican.h"

namespace ssaver {

void WriteShowFront(TStream& output, const std::string& base, const TShowSettings& settings) {
  TExtractFromEXE reader;
  reader.ExeFileName = base;
  TShowSettings carried;
  try {
    carried = reader.ReadSettings();
  } catch (const ESettingsError&) {
    // A damaged record would keep the show from ever starting.
  }
  const TShowSettings wanted = carried.Over(settings);
  // Called for its exception alone: a fade over half the duration stops here, ahead of the first
  // copied byte.
  ResolveShow(false, wanted, {});
  const std::int64_t image = reader.ExecutableSizeWithoutSettings();
  TFileStream file(base, FileOpen::Read, FileShare::DenyNone);
  if (image > 0) output.CopyFrom(file, image);
  WriteSettingsRecord(output, wanted);
}

}  // namespace ssaver
