/*
 * Gives the pictures of a show entry names that stay distinct under the current collation. One map
 * from collation key to holder is filled in three steps: the names already taken, the pictures
 * named directly, then those found in folders. A clash in the second step throws, while one in the
 * third is settled by numbering, so the order of the steps decides who keeps a plain name.
 */
#include "tools/pack/EntryNaming.h"

#include <cstring>
#include <map>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/System.h"

namespace ssaver::tools {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithJpegExtension(const std::string& name) {
  // Only the last dot counts: "a.b.heic" becomes "a.b.jpg", while ".jpg" becomes ".jpg.jpg".
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".jpg";
}

std::string CollationKey(const std::string& name) {
  std::string key(name.size() * 4 + 16, '\0');
  for (;;) {
    const std::size_t n = std::strxfrm(key.data(), name.c_str(), key.size());
    // strxfrm returns the full key length without its terminator, so n equal to the size already
    // means the key did not fit; the next pass has n + 1 bytes.
    if (n < key.size()) {
      key.resize(n);
      return key;
    }
    key.assign(n + 1, '\0');
  }
}

namespace {

// "beach.jpg", 2 -> "beach-2.jpg"; a name without an extension, or one
// that is only an extension (".jpg"), takes the number at its end.
std::string Numbered(const std::string& name, int number) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  std::string numbered = name.substr(0, dot);
  numbered += '-';
  numbered += std::to_string(number);
  numbered.append(name, dot);
  return numbered;
}

}  // namespace

void AssignEntryNames(std::vector<NamedPicture>& pictures, const std::vector<std::string>& taken) {
  // Key -> index of the picture that holds it (taken names: none).
  constexpr std::size_t kTaken = static_cast<std::size_t>(-1);
  std::map<std::string, std::size_t> holders;
  for (const std::string& name : taken) holders.emplace(CollationKey(name), kTaken);
  // Pictures named directly keep their names, so they go first.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    NamedPicture& picture = pictures[i];
    if (picture.inFolder) continue;
    const auto [it, fresh] = holders.emplace(CollationKey(picture.name), i);
    if (fresh) continue;
    // kTaken is no index into pictures, so this case has to leave before the lookup below.
    if (it->second == kTaken) {
      throw Exception(FormatText("%s would be named %s, which the show already holds",
                                 picture.path.c_str(), picture.name.c_str()));
    }
    throw Exception(FormatText("%s and %s would both be named %s; only the first could be shown",
                               pictures[it->second].path.c_str(), picture.path.c_str(),
                               picture.name.c_str()));
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    NamedPicture& picture = pictures[i];
    if (!picture.inFolder) continue;
    std::string name = picture.name;
    // emplace tests a name and claims it in one step. Each try numbers picture.name afresh, so a
    // third beach.jpg gets beach-3.jpg, not beach-2-3.jpg.
    for (int number = 2; !holders.emplace(CollationKey(name), i).second; ++number) {
      name = Numbered(picture.name, number);
    }
    picture.name = std::move(name);
  }
}

}  // namespace ssaver::tools
