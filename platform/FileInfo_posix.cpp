/*
 * Examines a path with stat, which follows symbolic links, and reports its kind and identity.
 */
#include <sys/stat.h>

#include "platform/FileInfo.h"

namespace ssaver {

FileInfo GetFileInfo(const std::string& path) {
  FileInfo info;
  struct stat st {};
  // Any failure, a dangling link included, reads as Missing without an identity.
  if (::stat(path.c_str(), &st) != 0) return info;
  info.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
              : S_ISDIR(st.st_mode) ? FileKind::Directory
                                    : FileKind::Other;
  info.identity =
      FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return info;
}

}  // namespace ssaver
