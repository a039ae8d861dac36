// What a path names, as the tools need to know before they open it.
#pragma once

#include <string>

#include "platform/Streams.h"

namespace ssaver {

enum class FileKind {
  Missing,    // nothing there (or nothing that can be examined)
  Regular,    // a regular file
  Directory,  // a directory
  Other,      // a device, a FIFO, a socket
};

struct FileInfo {
  FileKind kind = FileKind::Missing;
  FileIdentity identity;
};

// The file path leads to, following symbolic links.
FileInfo GetFileInfo(const std::string& path);

}  // namespace ssaver
