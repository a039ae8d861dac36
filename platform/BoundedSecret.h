// Reading a secret of bounded size (a password, the content of a private
// file) from any stream, leaving no copy of it behind.
#pragma once

#include <cstddef>
#include <string>

#include "platform/SecureWipe.h"
#include "platform/Streams.h"

namespace ssaver {

struct TBoundedSecret {
  SecretString content;  // the bytes read; empty when tooLarge or failed
  bool tooLarge = false;
  std::string failure;  // the stream's reason when reading failed
};

// Reads stream to its end, at most limit bytes, into storage that is wiped
// with the secret. A pipe has no size to check first and a file may have grown
// since it was examined, so one byte more than limit is asked for.
TBoundedSecret ReadBoundedSecret(TStream& stream, std::size_t limit);

}  // namespace ssaver
