// Reading a picture's facts (picture/PictureFacts.h) from bytes or a file:
// a first look that the binder takes at every file it is offered, so it is
// cheap for files that are no picture at all, and of a JPEG picture it reads
// no more than the header.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "picture/PictureFacts.h"

namespace ssaver {

// The facts of the picture in bytes; nothing when the bytes are of no kind
// read here. Of a JPEG picture only the header is read; the other kinds are
// opened by their decoder without decoding the pixels.
std::optional<TPictureFacts> ReadPictureFacts(std::span<const std::byte> bytes);

// The same for a file, of which no more than the header of a JPEG picture is
// read (the other kinds: the whole file). Raises EFOpenError ("Cannot open
// file NAME: REASON") when it cannot be opened; a failed read ends the file
// early, which makes the picture unreadable.
std::optional<TPictureFacts> ReadPictureFileFacts(const std::string& path);

}  // namespace ssaver
