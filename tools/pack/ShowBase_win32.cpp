// The tool on Windows: shows for Windows by default. It is installed by
// unpacking the zip, which holds both bases beside it, so there is no other
// place to look.
#include "tools/pack/ShowBase.h"

namespace ssaver::tools {

TShowPlatform ToolPlatform() {
  return TShowPlatform::Windows;
}

std::vector<std::string> InstalledBases(TShowPlatform) {
  return {};
}

}  // namespace ssaver::tools
