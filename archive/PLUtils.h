// Stream helpers of the archive pack.
#pragma once

#include "platform/Streams.h"

namespace ssaver {

// Makes destination an exact copy of the whole of source (from its beginning,
// whatever its position) and leaves destination at position 0.
void CopyWholeStream(TStream& source, TStream& destination);

}  // namespace ssaver
