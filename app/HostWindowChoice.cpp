#include "app/HostWindowChoice.h"

#include "platform/Format.h"
#include "platform/NumberText.h"

namespace ssaver {

namespace {

// X window ids are 32-bit numbers, and Windows uses only the low 32 bits of a
// window handle: a larger number would be cut into another window's id.
constexpr THostWindowId kLargestHostWindowId = 0xFFFFFFFF;

}  // namespace

THostWindowId ParseHostWindowId(const std::string& text, const std::string& source) {
  const std::optional<THostWindowId> id =
      ParseNumber<THostWindowId>(text, 1, kLargestHostWindowId, TNumberBase::Prefixed);
  if (!id) {
    throw EHostWindowError(
        FormatText("%s is not a window id: \"%s\"", source.c_str(), text.c_str()));
  }
  return *id;
}

}  // namespace ssaver
