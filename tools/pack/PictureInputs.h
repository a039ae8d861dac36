// Where the pictures of a bind come from: files and folders named on the
// command line or in a list file, and standard input. Folders are walked
// recursively; their files come in the order of their path bytes, so the
// same folder always gives the same show.
#pragma once

#include <cstddef>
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
  std::size_t skipped = 0;  // folder entries that are not regular files
};

// The inputs in the order given, folders expanded. A list file holds one path
// a line (or NUL-separated with nulSeparated); "-" reads it from standard
// input. Raises Exception for a path that does not exist or a folder that
// cannot be read, naming it.
PictureInputs CollectPictureInputs(const std::vector<std::string>& named,
                                   const std::string* listFile, bool nulSeparated);

// The paths of a list's text: one a line (a final line break is optional) or
// NUL-separated; empty entries are ignored.
std::vector<std::string> SplitPathList(const std::string& text, bool nulSeparated);

bool IsStdinPath(const std::string& path);

// Raises EFOpenError with the reason for a path that is missing or is not a
// regular file.
void RefuseUnlessRegular(const std::string& path);

}  // namespace ssaver::tools
