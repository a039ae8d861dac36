// The hosts install-saver serves (XScreenSaver, MATE) are X11 desktops: on
// Windows there is no such program to run.
#include "tools/pack/HostProgram.h"

namespace ssaver::tools {

std::optional<TProgramRun> RunHostProgram(const std::vector<std::string>&, bool, int) {
  return std::nullopt;
}

}  // namespace ssaver::tools
