#include "tools/pack/ShowEditing.h"

#include <set>

#include "archive/Pelican.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"
#include "platform/Streams.h"

namespace ssaver::tools {
namespace {

struct LoadedShow {
  TMemoryStream body;
  TFileList catalogue;
  std::int64_t executableSize = 0;
};

void Load(const std::string& show, LoadedShow& loaded) {
  TExtractFromEXE reader;
  reader.ExeFileName = show;
  reader.ReadArchive(loaded.body);
  loaded.executableSize = reader.ExecutableSize();
  loaded.catalogue.ReadCatalogue(loaded.body);
}

}  // namespace

std::vector<std::string> ShowEntryNames(const std::string& show) {
  LoadedShow loaded;
  Load(show, loaded);
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < loaded.catalogue.Count(); ++i)
    names.push_back(loaded.catalogue[i].Name);
  return names;
}

BindTotals RewriteShow(const std::string& show, const std::vector<std::string>& removed,
                       const std::vector<BindPicture>& added, const BindSettings& settings,
                       BindProgress& progress) {
  LoadedShow loaded;
  Load(show, loaded);
  const TFileList& catalogue = loaded.catalogue;

  std::set<std::string> unmatched(removed.begin(), removed.end());
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) unmatched.erase(catalogue[i].Name);
  if (!unmatched.empty()) {
    throw Exception(
        FormatText("%s holds no entry named %s", show.c_str(), unmatched.begin()->c_str()));
  }
  const std::set<std::string> gone(removed.begin(), removed.end());

  TOutputFile out(show);
  {
    TFileStream file(show, FileOpen::Read, FileShare::DenyNone);
    const std::int64_t image = loaded.executableSize;
    if (image > 0) out.Stream().CopyFrom(file, image);
  }
  TArchiveWriter writer(out.Stream());
  TMemoryStream stored;
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const TFileEntry& entry = catalogue[i];
    if (gone.count(entry.Name)) continue;
    const TDataBlockHeader header = entry.CopyStoredBytes(loaded.body, stored);
    writer.AddStoredEntry(entry.Name, entry.Flags, stored.Bytes(), header.UncompressedSize,
                          entry.ExtraValue);
  }
  const BindTotals totals = AddPictures(writer, added, settings, progress);
  writer.Finish();
  out.Commit(true);
  return totals;
}

}  // namespace ssaver::tools
