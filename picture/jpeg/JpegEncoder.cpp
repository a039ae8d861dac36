/*
 * Compresses RGB rows into a JPEG in memory with libjpeg and returns the bytes as a string.
 * EncodeJpeg makes one Encoder, which holds the codec, its error manager and the output buffer and
 * cleans up in its destructor. Compress makes the libjpeg calls; an error in them jumps back to
 * its setjmp and comes out as false, and EncodeJpeg throws the stored message code as EJPEG.
 */
#include "picture/jpeg/JpegEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <jerror.h>

#include "picture/jpeg/JpegError.h"
#include "picture/jpeg/JpegErrorManager.h"

namespace ssaver {

namespace {

struct Encoder {
  jpeg_compress_struct cinfo{};
  jpeg_detail::ErrorManager err{};
  unsigned char* output = nullptr;
  unsigned long size = 0;
  // Set once jpeg_create_compress has returned, so a failure inside it leads to no destroy call.
  bool created = false;

  Encoder() { cinfo.err = jpeg_detail::InstallErrorManager(err); }
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(output);
  }
};

bool Compress(Encoder& e, const TRgbView& pixels, const TJpegEncoding& encoding, int quality) {
  if (setjmp(e.err.jump) != 0) return false;
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  jpeg_mem_dest(&e.cinfo, &e.output, &e.size);
  e.cinfo.image_width = static_cast<JDIMENSION>(pixels.Width);
  e.cinfo.image_height = static_cast<JDIMENSION>(pixels.Height);
  const bool cmyk = encoding.colour == TJpegColour::AdobeCmyk;
  e.cinfo.input_components = cmyk ? 4 : 3;
  e.cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Derives the file's colour space from in_color_space, which must therefore be set before; the
  // calls below adjust these defaults.
  jpeg_set_defaults(&e.cinfo);
  if (encoding.colour == TJpegColour::Grey) jpeg_set_colorspace(&e.cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  if (encoding.colour == TJpegColour::YCbCr) {
    const bool full = encoding.sampling == TChromaSampling::Full444;
    e.cinfo.comp_info[0].h_samp_factor = full ? 1 : 2;
    // The chroma factors stay 1, so luma 2x2 gives 4:2:0, 2x1 gives 4:2:2 and 1x1 gives 4:4:4.
    e.cinfo.comp_info[0].v_samp_factor = encoding.sampling == TChromaSampling::Quarter420 ? 2 : 1;
  }
  if (encoding.progressive) jpeg_simple_progression(&e.cinfo);
  jpeg_start_compress(&e.cinfo, TRUE);
  if (!encoding.app1.empty()) {
    // The segment's 16-bit length counts its own two bytes: 65535 - 2 = 65533.
    if (encoding.app1.size() > 65533) ERREXIT(&e.cinfo, JERR_BAD_LENGTH);
    jpeg_write_marker(&e.cinfo, JPEG_APP0 + 1,
                      reinterpret_cast<const JOCTET*>(encoding.app1.data()),
                      static_cast<unsigned>(encoding.app1.size()));
  }
  // Inverted CMYK with no black ink is the colour itself and full ink.
  std::vector<JSAMPLE> cmykRow(cmyk ? static_cast<std::size_t>(pixels.Width) * 4 : 0);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    JSAMPROW row = pixels.Row(static_cast<std::int32_t>(e.cinfo.next_scanline));
    if (cmyk) {
      for (std::int32_t x = 0; x < pixels.Width; ++x) {
        std::copy_n(row + 3 * x, 3, &cmykRow[4 * static_cast<std::size_t>(x)]);
        cmykRow[4 * static_cast<std::size_t>(x) + 3] = 255;
      }
      row = cmykRow.data();
    }
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  // Only this stores the final buffer and size in e.output and e.size.
  jpeg_finish_compress(&e.cinfo);
  return true;
}

}  // namespace

std::string EncodeJpeg(const TRgbView& pixels, const TJpegEncoding& encoding) {
  Encoder e;
  if (pixels.Empty() || !Compress(e, pixels, encoding, std::clamp(encoding.quality, 1, 100))) {
    throw EJPEG(e.err.pub.msg_code);
  }
  return std::string(reinterpret_cast<const char*>(e.output), e.size);
}

}  // namespace ssaver
