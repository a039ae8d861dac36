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

// Opens path without waiting (a FIFO is refused, not waited on) and checks
// what was opened, not the name: a regular file of the user's own that
// others may not read.
TPrivateFileOpening OpenPrivateFile(const std::string& path);

}  // namespace ssaver
