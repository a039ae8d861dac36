// Where the pictures of a bind come from: files and folders named on the
// command line or in a list file, and standard input. Folders are walked
// recursively, links to folders included, each folder once (no link can make
// the walk loop); their files come in the order of their path bytes, so the
// same folder always gives the same show. What the walk cannot reach (a
// folder that cannot be read or searched, a path too long for the system, a
// dangling link) is named on standard error and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ssaver::tools {

struct PictureInput {
  std::string path;  // as named, or as found under a named folder
  // Found in a folder: skipped when it is not a JPEG picture and renamed
  // when its base name is taken; a picture named directly is refused instead.
  bool inFolder = false;
  bool fromStdin = false;  // "-" or "/dev/stdin"
};

struct PictureInputs {
  std::vector<PictureInput> pictures;
  std::size_t skipped = 0;      // folder entries that are not regular files
  std::size_t unreachable = 0;  // folder entries that could not be examined
};

// What a list may hold, checked as it is read: as many paths as an archive
// holds entries, each no longer than a path the system opens.
inline constexpr std::size_t kMaxListedPath = 4096;
inline constexpr std::uint64_t kMaxListedSeparators = 65535 * std::uint64_t{kMaxListedPath + 1};

// The inputs in the order given, folders expanded. A list file (a file, a
// pipe or a FIFO) holds one path a line (or NUL-separated with
// nulSeparated); "-" reads it from standard input. Raises Exception for a
// path that does not exist, a named folder that cannot be read, or a list
// past the limits above, naming it.
PictureInputs CollectPictureInputs(const std::vector<std::string>& named,
                                   const std::string* listFile, bool nulSeparated);

bool IsStdinPath(const std::string& path);

// The picture on standard input, refused as soon as it grows past the 2 GiB
// an archive entry holds.
std::string ReadStdinPicture();

// Raises EFOpenError with the reason for a path that is missing or is not a
// regular file.
void RefuseUnlessRegular(const std::string& path);

}  // namespace ssaver::tools
