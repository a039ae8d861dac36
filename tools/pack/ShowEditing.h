// Changing the pictures of a bound show: entries are added at the end or
// removed, and the show file is replaced in one step. The entries that stay
// are copied as they are stored (flags, stored bytes, sizes, extra value), so
// encrypted ones need no password.
//
// An edit holds the show's edit lock from before it reads the show until the
// new show is in place, so a second edit of the same show waits for the first
// and then starts from its result.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/Pelican.h"
#include "platform/EditLock.h"
#include "tools/pack/BindPipeline.h"

namespace ssaver::tools {

class TShowEdit {
 public:
  // Locks show (saying on standard error when another edit makes it wait)
  // and reads its catalogue. Raises Exception when show cannot be opened,
  // written or read as a show.
  explicit TShowEdit(const std::string& show);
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

 private:
  std::string show_;
  TEditLock lock_;
  std::unique_ptr<TExtractFromEXE> reader_;
};

}  // namespace ssaver::tools
