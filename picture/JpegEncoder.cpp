/*
 * Compresses RGB pixels to a JPEG in memory with libjpeg and returns the bytes as a string.
 * EncodeJpeg owns the encoder state and lends it to Compress, which makes the library calls. A
 * library error comes back by longjmp and turns into false, on which EncodeJpeg throws EJPEG with
 * the message code.
 */
#include "picture/JpegEncoder.h"

#include <algorithm>
#include <cstdlib>

#include "picture/JpegError.h"
#include "picture/JpegErrorManager.h"

namespace ssaver {

namespace {

struct Encoder {
  jpeg_compress_struct cinfo{};
  jpeg_detail::ErrorManager err{};
  unsigned char* output = nullptr;
  unsigned long size = 0;
  bool created = false;

  Encoder() { cinfo.err = jpeg_detail::InstallErrorManager(err); }
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(output);
  }
};

bool Compress(Encoder& e, const TRgbView& pixels, int quality, TChromaSampling sampling) {
  // The jump runs no destructors in the frames it leaves, so whatever needs release lives in e,
  // which belongs to the caller.
  if (setjmp(e.err.jump) != 0) return false;
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  jpeg_mem_dest(&e.cinfo, &e.output, &e.size);
  e.cinfo.image_width = static_cast<JDIMENSION>(pixels.Width);
  e.cinfo.image_height = static_cast<JDIMENSION>(pixels.Height);
  e.cinfo.input_components = 3;
  e.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  // Must follow jpeg_set_defaults, which sets the sampling factors itself. Chroma stays at 1 x 1,
  // so luma 2 halves chroma in both directions.
  const int luma = sampling == TChromaSampling::Full444 ? 1 : 2;
  e.cinfo.comp_info[0].h_samp_factor = luma;
  e.cinfo.comp_info[0].v_samp_factor = luma;
  jpeg_start_compress(&e.cinfo, TRUE);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    JSAMPROW row = pixels.Row(static_cast<std::int32_t>(e.cinfo.next_scanline));
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

}  // namespace

std::string EncodeJpeg(const TRgbView& pixels, int quality, TChromaSampling sampling) {
  Encoder e;
  if (pixels.Empty() || !Compress(e, pixels, std::clamp(quality, 1, 100), sampling)) {
    throw EJPEG(e.err.pub.msg_code);
  }
  return std::string(reinterpret_cast<const char*>(e.output), e.size);
}

}  // namespace ssaver
