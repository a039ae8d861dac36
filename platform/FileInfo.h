// What a path names, as the tools need to know before they open it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ssaver {

enum class FileKind {
  Missing,    // nothing there (or nothing that can be examined)
  Regular,    // a regular file
  Directory,  // a directory
  Other,      // a device, a FIFO, a socket
};

// What tells one file from another: device and inode on POSIX, volume serial
// number and file index on Windows.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
  FileKind kind = FileKind::Missing;
  // None where the system gives none (nothing there; on Windows a device or
  // pipe): such a file is the same as no other.
  std::optional<FileIdentity> identity;
};

// Whether both paths lead to one file.
bool SameFile(const std::string& a, const std::string& b);

// The file path leads to, following symbolic links.
FileInfo GetFileInfo(const std::string& path);

}  // namespace ssaver
