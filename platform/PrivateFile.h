// Files that hold a secret of the user's own, such as a password kept in the
// user's config folder. Such a file is used only when it is a regular file
// that the user owns and that neither group nor others may read or write;
// anything else could have been put there, read or changed by someone else.
// A name that leads nowhere (a dangling link) is refused, not taken for a
// missing file.
#pragma once

#include <cstddef>
#include <string>

#include "platform/SecureWipe.h"

namespace ssaver {

struct TPrivateFile {
  enum class Status { Missing, Refused, Read };
  Status status = Status::Missing;
  std::string reason;    // why it was refused ("it is readable by group or others")
  SecretString content;  // the bytes read, when Read
};

// Reads the file at path when it passes the checks above and holds at most
// limit bytes. Missing when there is nothing at path; a FIFO is refused
// without waiting for a writer.
TPrivateFile ReadPrivateFile(const std::string& path, std::size_t limit);

// The user's home folder: $HOME when set and not empty, else the user
// database's entry; empty when neither is known.
std::string HomeDirectory();

}  // namespace ssaver
