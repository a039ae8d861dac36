#include "platform/FileInfo.h"

namespace ssaver {

// Names are not identities (case, "./x", links): two names are one file when
// both lead to files with one identity.
bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = GetFileInfo(a).identity;
  return first.has_value() && first == GetFileInfo(b).identity;
}

}  // namespace ssaver
