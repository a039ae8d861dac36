// The front of a show: what lies before its archive. A show bound onto a
// base and then given settings starts with the base's executable image
// (without the settings record it may carry, and without any archive it may
// already carry), followed by the record of the base's settings with the
// new ones over them. Writing it in one step gives the same bytes.
#pragma once

#include <string>

#include "archive/ShowSettings.h"
#include "platform/Streams.h"

namespace ssaver {

// Writes the front of a show bound onto base with settings at output's
// position; the archive follows it. A damaged record in base is dropped, as
// binding drops it. Raises what the reader raises for base, and
// ESettingsError when the merged settings cannot stand (a fade longer than
// half the duration).
void WriteShowFront(TStream& output, const std::string& base, const TShowSettings& settings);

}  // namespace ssaver
