// The tool on Linux: shows for Linux by default; the Debian package puts the
// Windows screen saver in a fixed place (SSAVER_INSTALLED_WINDOWS_BASE).
#include "tools/pack/ShowBase.h"

namespace ssaver::tools {

TShowPlatform ToolPlatform() {
  return TShowPlatform::Linux;
}

std::vector<std::string> InstalledBases(TShowPlatform platform) {
  if (platform == TShowPlatform::Windows) return {SSAVER_INSTALLED_WINDOWS_BASE};
  return {};
}

}  // namespace ssaver::tools
