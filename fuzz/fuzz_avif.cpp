// Any bytes as a AVIF picture (see fuzz/PictureFuzzing.h).
#include "fuzz/PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ssaver::fuzzing::FuzzPicture(ssaver::TPictureKind::Avif, data, size);
  return 0;
}
