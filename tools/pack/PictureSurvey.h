// A first look at each picture before the show is laid out: is it a JPEG
// picture at all (the start-of-image marker and a header libjpeg accepts),
// and when was it taken. Reads only the header, never the image data.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace ssaver::tools {

struct PictureFacts {
  int width = 0;
  int height = 0;
  // EXIF DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), else DateTimeDigitized,
  // else DateTime; empty when there is none. Read only when asked for.
  std::string takenAt;
};

// The facts of the JPEG picture in bytes; nothing when the bytes are not one.
std::optional<PictureFacts> SurveyPicture(std::span<const std::byte> bytes, bool wantDate);
// The same for a file, reading no more of it than the header. Raises
// Exception ("Cannot open file NAME: REASON") when it cannot be read.
std::optional<PictureFacts> SurveyPictureFile(const std::string& path, bool wantDate);

}  // namespace ssaver::tools
