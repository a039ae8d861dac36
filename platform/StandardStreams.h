// The program's standard input and output as streams. Reads fill the
// buffer unless the input ends; a failed read or write carries the
// system's reason.
#pragma once

#include "platform/Streams.h"

namespace ssaver {

TStream& StandardInput();
TStream& StandardOutput();

}  // namespace ssaver
