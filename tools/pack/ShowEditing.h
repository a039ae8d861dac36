// Changing the pictures of a bound show: entries are added at the end or
// removed, and the show file is replaced in one step. The entries that stay
// are copied as they are stored (flags, stored bytes, sizes, extra value), so
// encrypted ones need no password.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/BindPipeline.h"

namespace ssaver::tools {

// The entry names of the show, in catalogue order.
std::vector<std::string> ShowEntryNames(const std::string& show);

// Rewrites show with the entries whose names are not in removed, followed by
// added. Raises Exception, leaving the show as it was, when a name in removed
// is not an entry of the show or anything fails.
BindTotals RewriteShow(const std::string& show, const std::vector<std::string>& removed,
                       const std::vector<BindPicture>& added, const BindSettings& settings,
                       BindProgress& progress);

}  // namespace ssaver::tools
