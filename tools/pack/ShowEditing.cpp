#include "tools/pack/ShowEditing.h"

#include <memory>
#include <set>

#include "archive/Pelican.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"
#include "platform/Streams.h"

namespace ssaver::tools {
namespace {

// The show is read where it lies, one entry at a time, so editing a large
// show costs the memory of its largest entry, not of the whole show.
std::unique_ptr<TExtractFromEXE> OpenShow(const std::string& show) {
  auto reader = std::make_unique<TExtractFromEXE>();
  reader->ExeFileName = show;
  reader->LoadCatalogue();
  return reader;
}

}  // namespace

std::vector<std::string> ShowEntryNames(const std::string& show) {
  const auto reader = OpenShow(show);
  const TFileList& catalogue = reader->FileList();
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) names.push_back(catalogue[i].Name);
  return names;
}

BindTotals RewriteShow(const std::string& show, const std::vector<std::string>& removed,
                       const std::vector<BindPicture>& added, const BindSettings& settings,
                       BindProgress& progress) {
  auto reader = OpenShow(show);
  const TFileList& catalogue = reader->FileList();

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
    const std::int64_t image = reader->ExecutableSize();
    if (image > 0) out.Stream().CopyFrom(file, image);
  }
  TArchiveWriter writer(out.Stream());
  TMemoryStream stored;
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const TFileEntry& entry = catalogue[i];
    if (gone.count(entry.Name)) continue;
    const TDataBlockHeader header = reader->CopyStoredBytes(entry, stored);
    writer.AddStoredEntry(entry.Name, entry.Flags, stored.Bytes(), header.UncompressedSize,
                          entry.ExtraValue);
  }
  const BindTotals totals = AddPictures(writer, added, settings, progress);
  writer.Finish();
  // The show's file is let go before it is replaced: Windows replaces no
  // file that is open without delete sharing.
  reader.reset();
  out.Commit(true);
  return totals;
}

}  // namespace ssaver::tools
