// A first look at each picture before the show is laid out: is it a picture
// of a format the binder reads (recognised by content), can its decoder read
// it, and when was it taken. Of a JPEG file only the header is read; other
// formats are opened by their decoder, without decoding the pixels.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "picture/PictureDecoder.h"

namespace ssaver::tools {

struct PictureFacts {
  TPictureKind kind = TPictureKind::Jpeg;
  // The decoder's reason when the picture is of a known format but cannot be
  // read; empty when it can.
  std::string unreadable;
  int width = 0;
  int height = 0;
  // EXIF DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), else DateTimeDigitized,
  // else DateTime; empty when there is none. Read only when asked for.
  std::string takenAt;
};

// The facts of the picture in bytes; nothing when the bytes are of no format
// the binder reads.
std::optional<PictureFacts> SurveyPicture(std::span<const std::byte> bytes, bool wantDate);
// The same for a file, reading no more of it than the header. Raises
// Exception ("Cannot open file NAME: REASON") when it cannot be read.
std::optional<PictureFacts> SurveyPictureFile(const std::string& path, bool wantDate);

}  // namespace ssaver::tools
