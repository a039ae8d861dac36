// Any bytes as a HEIF picture (see fuzz/PictureFuzzing.h).
#include "fuzz/PictureFuzzing.h"
#include "picture/ChildDecoding.h"

// libheif decodes in child processes, as in the binder: a crash or a memory
// blow-up there is the file's refusal, and this process must survive it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ssaver::ServeOrEnableChildDecoding(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ssaver::fuzzing::FuzzPicture(ssaver::TPictureKind::Heif, data, size);
  return 0;
}
