/*
 * Tests whether bytes start with a readable JPEG header by letting libjpeg parse it, without
 * decoding pixels; a fatal libjpeg error, which by default would exit the process, comes back
 * through longjmp as false.
 */
#include "tools/pack/PictureCheck.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

namespace ssaver::tools {

namespace {

struct ErrorManager {
  // Has to stay the first member: ErrorExit casts the pointer to it back to the whole
  // ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

extern "C" void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

extern "C" void OutputMessage(j_common_ptr) {}

}  // namespace

bool HasJpegHeader(std::span<const std::byte> bytes) {
  if (bytes.empty()) return false;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  // Nothing below setjmp's caller may need destruction: longjmp skips it.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  const bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

}  // namespace ssaver::tools
