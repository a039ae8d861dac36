// Prints what the project's EXIF reader finds in JPEG files, one line each:
// "FILE orientation=N taken=DATE exif=BYTES" (BYTES: the size of the EXIF
// segment's payload, 0 for none), so that scripts can check what a made
// show's entries carry.
#include <cstdio>
#include <string>
#include <vector>

#include "picture/Exif.h"
#include "picture/jpeg/JpegDateTaken.h"
#include "picture/jpeg/JpegHeader.h"
#include "platform/Streams.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ssaver-picture-exif JPEG...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    ssaver::TFileStream file(argv[i], ssaver::FileOpen::Read, ssaver::FileShare::DenyNone);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    file.ReadBuffer(bytes.data(), file.Size());
    const std::span<const std::uint8_t> payload = ssaver::JpegExifPayload(bytes);
    const ssaver::picture_detail::ExifFacts facts = ssaver::picture_detail::ReadExifFacts(payload);
    std::printf("%s orientation=%d taken=%s exif=%zu\n", argv[i],
                static_cast<int>(facts.orientation),
                facts.takenAt.empty() ? "-" : facts.takenAt.c_str(), payload.size());
  }
  return 0;
}
