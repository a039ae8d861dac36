// Which pictures a bind or an add takes, under which names, in which order:
// inputs are collected, each is recognised by its content, named, and put
// in the show's order. A picture of another format than JPEG, which becomes
// a JPEG one, is named by its base name with the extension changed to .jpg
// (IMG_0001.HEIC: IMG_0001.jpg).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/BindPipeline.h"
#include "tools/pack/ShowOrder.h"

namespace ssaver::tools {

struct PictureRequest {
  std::vector<std::string> named;          // files and folders
  const std::string* listFile = nullptr;   // --from-list
  bool nulSeparated = false;               // --null
  const std::string* stdinName = nullptr;  // --name, for the picture on standard input
  ShowOrder order = ShowOrder::Given;
  std::uint64_t seed = 0;
  // The file this bind writes until it is done, which a walk of the folder
  // it is in meets: left out and not counted. Empty: none.
  std::string ownTemporary;
};

struct ChosenPictures {
  std::vector<BindPicture> pictures;  // in catalogue order
  std::size_t skipped = 0;            // folder entries that are no picture of a format read
  KindCounts unreadable{};            // folder pictures that their decoder refuses, by kind
  std::size_t unreachable = 0;        // folder entries that could not be examined
};

// Raises Exception for a directly named file that cannot be read, is not a
// picture of a format the binder reads ("PATH is not a picture ...") or that
// its decoder refuses ("Cannot read picture PATH: REASON"), and for a name
// that is taken (see AssignEntryNames);
// UsageError for standard input used twice. The picture from standard input
// is named stdinName, by default "stdin".
ChosenPictures ChoosePictures(const PictureRequest& request,
                              const std::vector<std::string>& takenNames = {});

}  // namespace ssaver::tools
