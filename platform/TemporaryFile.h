// Scratch space for data too large to hold in memory.
#pragma once

#include <memory>
#include <string>

#include "platform/Streams.h"

namespace ssaver {

inline constexpr const char* kTemporaryFileCreateError = "Cannot create a temporary file in %s";

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp
// (on Windows the system's temporary folder, from TMP or TEMP).
std::string TemporaryFolder();

// A new empty file in TemporaryFolder(), open for reading and writing, that
// has no name left (or loses it when closed), so that nothing stays behind
// however the program ends. Raises EStreamError with kTemporaryFileCreateError
// and the system's reason.
std::unique_ptr<TFileStream> CreateTemporaryFile();

}  // namespace ssaver
