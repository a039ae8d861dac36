#include "app/HostWindowChoice.h"

#include <limits>

#include "platform/Format.h"
#include "platform/NumberText.h"

namespace ssaver {

THostWindowId ParseHostWindowId(const std::string& text, const std::string& source) {
  const std::optional<THostWindowId> id = ParseNumber<THostWindowId>(
      text, 1, std::numeric_limits<THostWindowId>::max(), TNumberBase::Prefixed);
  if (!id) {
    throw EHostWindowError(
        FormatText("%s is not a window id: \"%s\"", source.c_str(), text.c_str()));
  }
  return *id;
}

}  // namespace ssaver
