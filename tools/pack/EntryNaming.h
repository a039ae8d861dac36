// Entry names for the pictures of a show. A name is the picture's base name.
// The reader finds an entry by the first name equal under the user's locale,
// so no two entries may share a name in that sense: two pictures named
// directly with the same base name are refused, while a picture found in a
// folder whose base name is taken gets the first free "STEM-N.EXT", N from 2
// (beach.jpg, beach-2.jpg), in the order the pictures come.
#pragma once

#include <string>
#include <vector>

namespace ssaver::tools {

struct NamedPicture {
  std::string path;
  std::string name;  // the wanted name, replaced by the name given
  bool inFolder = false;
};

// Gives every picture its entry name, avoiding the names in taken (entries
// already in the show). Raises Exception when a directly named picture's
// name is taken.
void AssignEntryNames(std::vector<NamedPicture>& pictures,
                      const std::vector<std::string>& taken = {});

std::string BaseName(const std::string& path);

// The entry name of a picture stored as JPEG: "IMG_0001.HEIC" ->
// "IMG_0001.jpg"; a name without an extension, or one that is only an
// extension, gets ".jpg" added.
std::string WithJpegExtension(const std::string& name);

// The key under which the reader's lookup sees a name: names with equal keys
// are equal under the locale's collation, so only the first could be found.
std::string CollationKey(const std::string& name);

}  // namespace ssaver::tools
