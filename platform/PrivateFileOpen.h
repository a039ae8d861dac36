// What each platform decides before a private file is read: whether there is
// one, whether it passes the checks, and if so the file opened for reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/PrivateFile.h"
#include "platform/Streams.h"

namespace ssaver {

struct TPrivateFileOpening {
  TPrivateFile::Status status = TPrivateFile::Status::Missing;
  std::string reason;                   // when Refused
  std::unique_ptr<TFileStream> stream;  // when the checks passed (status Read)
  std::uint64_t size = 0;               // as examined when opened
};

// The reasons every platform gives. A link is named as such: the advice to
// change the file's mode would change the file it leads to.
inline constexpr const char* kPrivateFileNotRegular = "it is not a regular file";
inline constexpr const char* kPrivateFileLinkToMissing = "it is a link to a missing file";
inline const char* PrivateFileNotOwned(bool link) {
  return link ? "it is a link to a file the user does not own" : "it belongs to another user";
}

// Opens path without waiting (a FIFO is refused, not waited on) and checks
// what was opened, not the name: a regular file of the user's own that
// others may neither read nor change. Missing only when nothing has the name:
// a link that leads nowhere is refused.
TPrivateFileOpening OpenPrivateFile(const std::string& path);

}  // namespace ssaver
