#include "app/HostWindow.h"

namespace ssaver {

// No host names a window on the command line here: "/p" keeps the standalone
// rule (the black full-screen window).
std::optional<std::uint64_t> HostWindowFromArguments(const std::vector<std::string>&) {
  return std::nullopt;
}

}  // namespace ssaver
