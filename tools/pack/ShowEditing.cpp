#include "tools/pack/ShowEditing.h"

#include <cstdio>
#include <set>

#include "archive/ArchiveWriter.h"
#include "archive/EntryEncryption.h"
#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/Format.h"
#include "platform/NameEscaping.h"
#include "platform/OutputFile.h"
#include "platform/Streams.h"
#include "tools/pack/ShowBase.h"

namespace ssaver::tools {
namespace {

void SayWaiting(const std::string& show) {
  std::fprintf(stderr, "ssaver-pack: waiting for another edit of %s to end\n",
               EscapeText(show).c_str());
}

// Checked before the lock is taken: opening a FIFO to lock it would already
// take what a writer put into it.
const std::string& FileToEdit(const std::string& show) {
  RefuseShowThatIsNoFile(show);
  return show;
}

}  // namespace

void RefuseShowThatIsNoFile(const std::string& show) {
  const FileKind kind = GetFileInfo(show).kind;
  if (kind == FileKind::Directory || kind == FileKind::Other) {
    throw Exception(FormatText("%s is not a regular file, so it cannot be edited as a show",
                               EscapeText(show).c_str()));
  }
}

void RefuseWhatIsNoShow(TExtractFromEXE& reader, const std::string& show) {
  if (ExecutableFormatOf(show) != TExecutableFormat::None) return;
  // A show carries an archive: its executable part ends before the file does.
  const std::int64_t image = reader.ExecutableSize();
  if (image < TFileStream(show, FileOpen::Read, FileShare::DenyNone).Size()) return;
  throw Exception(
      FormatText("%s is neither a show nor an executable (ELF or PE) that a show is bound onto",
                 EscapeText(show).c_str()));
}

// The show is read where it lies, one entry at a time, so editing a large
// show costs the memory of its largest entry, not of the whole show.
TShowEdit::TShowEdit(const std::string& show, TShowEditPart part)
    : show_(FileToEdit(show)),
      lock_(show, [&] { SayWaiting(show); }),
      reader_(std::make_unique<TExtractFromEXE>()) {
  reader_->ExeFileName = show;
  if (part == TShowEditPart::Settings) {
    RefuseWhatIsNoShow(*reader_, show);
    return;
  }
  try {
    reader_->LoadCatalogue();
  } catch (Exception& error) {
    // The reader's message says what is wrong, not with which file.
    error.SetReason(error.Reason().empty() ? show : show + ": " + error.Reason());
    throw;
  }
  if (!CarriedSettings()) {
    throw Exception(FormatText(
        "The settings record of %s is damaged: \"ssaver-pack settings %s --reset\" replaces it",
        EscapeText(show).c_str(), EscapeText(show).c_str()));
  }
}

TShowEdit::~TShowEdit() = default;

std::vector<std::string> TShowEdit::EntryNames() const {
  const TFileList& catalogue = reader_->FileList();
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) names.push_back(catalogue[i].Name);
  return names;
}

void TShowEdit::CheckNewEntries(const BindSettings& settings) const {
  if (!settings.encrypt) return;
  const TFileList& catalogue = reader_->FileList();
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    if (!catalogue[i].IsEncrypted()) continue;
    // A show has one password: the one its entries open with.
    TMemoryStream stored;
    reader_->CopyStoredBytes(catalogue[i], stored);
    if (!PasswordOpensEntry(*settings.password, std::as_const(stored).Bytes())) {
      throw Exception(
          FormatText("The password does not open the encrypted entries of %s (%s "
                     "among them): a show has one password",
                     show_.c_str(), catalogue[i].Name.c_str()));
    }
    return;
  }
}

BindTotals TShowEdit::Rewrite(const std::vector<std::string>& removed,
                              const std::vector<BindPicture>& added, const BindSettings& settings,
                              BindProgress& progress) {
  const TFileList& catalogue = reader_->FileList();
  // A name is taken as it is stored or as list shows it (escaped).
  std::set<std::string> unmatched(removed.begin(), removed.end());
  std::set<std::string> gone;
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const std::string& name = catalogue[i].Name;
    if (unmatched.count(name) + unmatched.count(EscapeName(name)) == 0) continue;
    gone.insert(name);
  }
  for (const std::string& name : gone) {
    unmatched.erase(name);
    unmatched.erase(EscapeName(name));
  }
  if (!unmatched.empty()) {
    throw Exception(
        FormatText("%s holds no entry named %s", show_.c_str(), unmatched.begin()->c_str()));
  }
  if (!removed.empty() && added.empty() &&
      gone.size() == static_cast<std::size_t>(catalogue.Count())) {
    throw Exception(FormatText(
        "Removing every entry would leave %s without pictures: a show needs at least one",
        show_.c_str()));
  }
  std::int32_t encrypted = 0;
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) encrypted += catalogue[i].IsEncrypted();
  if (!added.empty() && !settings.encrypt && encrypted > 0 && encrypted == catalogue.Count()) {
    std::fprintf(stderr,
                 "ssaver-pack: warning: the entries of %s are encrypted, the pictures added are "
                 "not (--encrypt encrypts them)\n",
                 EscapeText(show_).c_str());
  }

  TOutputFile out(show_);
  {
    TFileStream file(show_, FileOpen::Read, FileShare::DenyNone);
    const std::int64_t image = reader_->ExecutableSize();
    if (image > 0) out.Stream().CopyFrom(file, image);
  }
  TArchiveWriter writer(out.Stream());
  TMemoryStream stored;
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const TFileEntry& entry = catalogue[i];
    if (gone.count(entry.Name)) continue;
    const TDataBlockHeader header = reader_->CopyStoredBytes(entry, stored);
    writer.AddStoredEntry(entry.Name, entry.Flags, stored.Bytes(), header.UncompressedSize,
                          entry.ExtraValue);
  }
  const BindTotals totals = AddPictures(writer, added, settings, progress);
  writer.Finish();
  // The show's file is let go before it is replaced: Windows replaces no
  // file that is open without delete sharing. The lock stays until the new
  // show is in place.
  reader_.reset();
  out.Commit(true);
  return totals;
}

std::optional<TShowSettings> TShowEdit::CarriedSettings() {
  try {
    return reader_->ReadSettings();
  } catch (const ESettingsError&) {
    return std::nullopt;
  }
}

void TShowEdit::RewriteSettings(const TShowSettings& settings) {
  // The image without its old record, the new record, then the archive and
  // trailer byte for byte: the trailer's length counts only the archive.
  const std::int64_t image = reader_->ExecutableSizeWithoutSettings();
  const std::int64_t archiveStart = reader_->ExecutableSize();
  TOutputFile out(show_);
  {
    TFileStream file(show_, FileOpen::Read, FileShare::DenyNone);
    if (image > 0) out.Stream().CopyFrom(file, image);
    WriteSettingsRecord(out.Stream(), settings);
    file.SetPosition(archiveStart);
    const std::int64_t tail = file.Size() - archiveStart;
    if (tail > 0) out.Stream().CopyFrom(file, tail);
  }
  // Let go before replacing: Windows replaces no file open without delete
  // sharing. The lock stays until the new show is in place.
  reader_.reset();
  out.Commit(true);
}

}  // namespace ssaver::tools
