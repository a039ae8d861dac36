// Windows: no decoder that needs a child process is built there yet, so
// every picture is decoded in the process itself.
#include "picture/ChildDecoding.h"

#include "picture/PictureError.h"

namespace ssaver {

void ServeOrEnableChildDecoding(int, char**) {}

namespace picture_detail {

bool ChildDecodingEnabled() noexcept {
  return false;
}

std::unique_ptr<TPictureDecoder> OpenInChild(std::span<const std::uint8_t>) {
  throw EPicture("decoding in a child process is not available here");
}

}  // namespace picture_detail
}  // namespace ssaver
