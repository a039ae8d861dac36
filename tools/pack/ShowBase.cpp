#include "tools/pack/ShowBase.h"

#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/NameEscaping.h"
#include "platform/System.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

TShowPlatform ShowPlatformNamed(const std::string& name) {
  if (name == "linux") return TShowPlatform::Linux;
  if (name == "windows") return TShowPlatform::Windows;
  throw UsageError("--for takes linux or windows, not \"" + EscapeName(name) + "\"");
}

std::vector<std::string> BasePlaces(TShowPlatform platform, const std::string& toolFolder) {
  // The names the build gives the screen saver and the zip keeps beside the tools.
  const char* name = platform == TShowPlatform::Windows ? "ssaver.scr" : "ssaver";
  std::vector<std::string> places = {toolFolder + kPathSeparators[0] + name};
  for (const std::string& installed : InstalledBases(platform)) {
    if (installed != places.front()) places.push_back(installed);
  }
  return places;
}

std::string FirstBase(TShowPlatform platform, const std::vector<std::string>& places) {
  std::string looked;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (GetFileInfo(places[i]).kind == FileKind::Regular) return places[i];
    if (i > 0) looked += i + 1 == places.size() ? " and " : ", ";
    looked += EscapeText(places[i]);
  }
  throw Exception(std::string("no ") + (platform == TShowPlatform::Windows ? "Windows" : "Linux") +
                  " base found (looked for " + looked + "); use --base EXE");
}

}  // namespace ssaver::tools
