#include "archive/PLUtils.h"

namespace ssaver {

void CopyWholeStream(TStream& source, TStream& destination) {
  destination.SetSize(source.Size());
  destination.SetPosition(0);
  // A count of 0 is the whole-source form of the copy.
  destination.CopyFrom(source, 0);
  destination.SetPosition(0);
}

}  // namespace ssaver
