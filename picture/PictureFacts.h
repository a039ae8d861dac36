// What a picture file says about itself before any pixel is decoded: its
// kind, its stored size, and the EXIF orientation and date taken. A first
// look that the binder takes at every file it is offered, so it reads no
// more than the header and is cheap for files that are no picture at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/Orientation.h"

namespace ssaver {

// The kinds of picture this layer reads.
enum class TPictureKind { Jpeg };

struct TPictureFacts {
  TPictureKind kind = TPictureKind::Jpeg;
  std::int32_t width = 0;  // as stored, before the orientation turns it
  std::int32_t height = 0;
  TOrientation orientation = TOrientation::Normal;
  // EXIF DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), else DateTimeDigitized,
  // else DateTime; empty when there is none.
  std::string takenAt;
};

// The facts of the picture in bytes; nothing when the bytes are no picture
// of a kind read here (or its header is broken).
std::optional<TPictureFacts> ReadPictureFacts(std::span<const std::byte> bytes);

// The same for a file, of which no more than the header is read. Raises
// EFOpenError ("Cannot open file NAME: REASON") when it cannot be opened; a
// failed read ends the header early, which makes it no picture.
std::optional<TPictureFacts> ReadPictureFileFacts(const std::string& path);

}  // namespace ssaver
