// Changing a bound show: entries are added at the end or removed, or its
// settings record is replaced, and the show file is replaced in one step. The entries that stay
// are copied as they are stored (flags, stored bytes, sizes, extra value), so
// encrypted ones need no password.
//
// An edit holds the show's edit lock from before it reads the show until the
// new show is in place, so a second edit of the same show waits for the first
// and then starts from its result.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/Pelican.h"
#include "platform/EditLock.h"
#include "tools/pack/BindPipeline.h"

namespace ssaver::tools {

// What an edit changes: the pictures (the show must carry an archive and a
// settings record that can be read) or the settings record alone (the file
// must be a show, or an executable a show is bound onto).
enum class TShowEditPart { Pictures, Settings };

// Raises Exception "SHOW is not a regular file, so it cannot be edited as a
// show" for a pipe, a device or a folder: a show is read where it lies and
// replaced, which such a file cannot be. A missing file is left to the open.
void RefuseShowThatIsNoFile(const std::string& show);

// Raises Exception when show (read by reader) neither carries an archive nor
// is an executable (ELF or PE) that a show is bound onto.
void RefuseWhatIsNoShow(TExtractFromEXE& reader, const std::string& show);

class TShowEdit {
 public:
  // Locks show (saying on standard error when another edit makes it wait)
  // and reads what the part edited needs. Raises Exception when show cannot
  // be opened, written or read as a show; for Pictures also when its
  // settings record is damaged (the edit would carry it along, and the show
  // could never start: ssaver-pack settings --reset replaces it).
  TShowEdit(const std::string& show, TShowEditPart part);
  ~TShowEdit();
  TShowEdit(const TShowEdit&) = delete;
  TShowEdit& operator=(const TShowEdit&) = delete;

  // The entry names of the show, in catalogue order.
  std::vector<std::string> EntryNames() const;

  // Refuses an encryption password that does not open the show's encrypted
  // entries: a show knows one password, so it could never show both.
  void CheckNewEntries(const BindSettings& settings) const;

  // Rewrites the show with the entries whose names are not in removed,
  // followed by added; plain pictures added to a show whose entries are all
  // encrypted are written with a warning on standard error. Raises Exception, leaving the show as
  // it was, when a name in removed is not an entry of the show or anything fails.
  BindTotals Rewrite(const std::vector<std::string>& removed, const std::vector<BindPicture>& added,
                     const BindSettings& settings, BindProgress& progress);

  // The settings the show carries; nothing when its record is damaged.
  std::optional<TShowSettings> CarriedSettings();

  // Rewrites the show with settings in place of the record it carries (none
  // when nothing is set); its executable part and archive stay byte for byte.
  void RewriteSettings(const TShowSettings& settings);

 private:
  std::string show_;
  TEditLock lock_;
  std::unique_ptr<TExtractFromEXE> reader_;
};

}  // namespace ssaver::tools
