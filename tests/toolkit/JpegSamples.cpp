/*
 * Builds RGB pictures from formulas, turns them into JPEG files held in strings, and reads such
 * files back through libjpeg. The same size and seed give the same pixels, so a decoded picture
 * can be compared with its source. The functions that alter a finished file work on its bytes:
 * they insert, overwrite or repeat parts and return a new string without coding the picture again.
 * SlowProgressiveJpeg does not use the picture encoder: it has libjpeg write zero coefficients,
 * then lengthens the file with WithRepeatedLastScan.
 */
#include "tests/toolkit/JpegSamples.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "picture/jpeg/JpegEncoder.h"

namespace ssaver::samples {

RgbImage MakeTestImage(int width, int height, std::uint8_t seed) {
  RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.rgb[(std::size_t(y) * width + x) * 3];
      // The divisor is the last index, so the gradient ends at exactly 255; max keeps a picture
      // one pixel wide from dividing by zero.
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1));
      // The cast wraps the sum modulo 256: with seed 10 the far corner is 10 + 255 = 265, stored
      // as 9.
      p[2] = static_cast<std::uint8_t>(seed + (x + y) * 255 / std::max(width + height - 2, 1));
    }
  }
  return image;
}

RgbImage MakeNoisyImage(int width, int height, std::uint32_t seed) {
  RgbImage image = MakeTestImage(width, height, static_cast<std::uint8_t>(seed));
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint8_t& value : image.rgb) {
    state = state * 1664525u + 1013904223u;
    // The top five bits give 0 to 31, so the noise is -16 to 15. Clamping as int holds 250 + 15 at
    // 255 instead of wrapping to 9.
    value = static_cast<std::uint8_t>(std::clamp(int(value) + int(state >> 27) - 16, 0, 255));
  }
  return image;
}

RgbImage MakeFlatImage(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgb.insert(image.rgb.end(), {r, g, b});
  return image;
}

std::string EncodeJpeg(const RgbImage& image, JpegKind kind) {
  TJpegEncoding encoding;
  encoding.quality = 95;
  encoding.progressive = kind == JpegKind::Progressive;
  if (kind == JpegKind::Sampled422) encoding.sampling = TChromaSampling::Half422;
  if (kind == JpegKind::Sampled444) encoding.sampling = TChromaSampling::Full444;
  if (kind == JpegKind::AdobeCmyk) encoding.colour = TJpegColour::AdobeCmyk;
  // A copy, because the grey case rewrites pixels and the view below points into it while
  // encoding.
  RgbImage pixels = image;
  if (kind == JpegKind::Gray) {
    // Grey as luma: with R = G = B = green, the luma is the green.
    encoding.colour = TJpegColour::Grey;
    for (std::size_t i = 0; i < pixels.rgb.size(); i += 3) {
      pixels.rgb[i] = pixels.rgb[i + 2] = pixels.rgb[i + 1];
    }
  }
  const TRgbView view{pixels.rgb.data(), pixels.width, pixels.height,
                      static_cast<std::size_t>(pixels.width) * 3};
  return ssaver::EncodeJpeg(view, encoding);
}

RgbImage DecodeJpeg(const std::string& jpeg) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The error manager must be set before jpeg_create_decompress, which can already report errors.
  // Its standard handler exits the process on a fatal one.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so these files arrive as four bytes a
  // pixel and the loop below mixes them. The choice must come after jpeg_read_header, which sets a
  // default, and before jpeg_start_decompress.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  RgbImage image{int(cinfo.output_width), int(cinfo.output_height), {}};
  image.rgb.resize(std::size_t(image.width) * image.height * 3);
  std::vector<std::uint8_t> row(std::size_t(image.width) * cinfo.output_components);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, which advances output_scanline.
    std::uint8_t* out = &image.rgb[std::size_t(cinfo.output_scanline) * image.width * 3];
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < image.width; ++x) {
      // Adding 127 rounds the ink product to the nearest value: 200 * 127 = 25400 gives 100, where
      // plain division gives 99.
      for (int c = 0; c < 3; ++c) {
        // The samples' CMYK files are Adobe's, stored inverted.
        out[3 * x + c] =
            cmyk ? std::uint8_t((row[4 * x + c] * row[4 * x + 3] + 127) / 255) : row[3 * x + c];
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

std::string WithExifOrientation(const std::string& jpeg, int value, bool bigEndian) {
  return WithExif(jpeg, value, "", bigEndian);
}

std::string WithExif(const std::string& jpeg, int orientation, const std::string& takenAt,
                     bool bigEndian) {
  const auto u16 = [bigEndian](unsigned v) {
    return bigEndian ? std::string{char(v >> 8), char(v & 0xFF)}
                     : std::string{char(v & 0xFF), char(v >> 8)};
  };
  const auto u32 = [&](unsigned v) {
    return bigEndian ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16);
  };
  const auto entry = [&](unsigned tag, unsigned type, unsigned count, const std::string& value) {
    return u16(tag) + u16(type) + u32(count) + value;
  };
  // A TIFF header, IFD0 (orientation, the pointer to the EXIF IFD), no next
  // IFD; then the EXIF IFD with the date taken and its text.
  const int ifd0Count = (orientation ? 1 : 0) + (takenAt.empty() ? 0 : 1);
  // Offsets count from the TIFF header: 8 bytes of header, a 2-byte count, 12 per entry, 4 for the
  // next-IFD link. With both entries this is 38, and the date text lands at 38 + 18 = 56.
  const unsigned exifIfd = 8 + 2 + 12 * ifd0Count + 4;
  std::string ifd0 = u16(ifd0Count);
  // A 16-bit value fills the first half of the 4-byte value field in either byte order, hence the
  // zeros after it. Entries stand in ascending tag order, as TIFF requires.
  if (orientation) ifd0 += entry(0x0112, 3, 1, u16(unsigned(orientation)) + u16(0));
  if (!takenAt.empty()) ifd0 += entry(0x8769, 4, 1, u32(exifIfd));
  ifd0 += u32(0);
  std::string tiff = (bigEndian ? "MM" : "II") + u16(42) + u32(8) + ifd0;
  if (!takenAt.empty()) {
    const unsigned text = exifIfd + 2 + 12 + 4;
    // The count of 20 is fixed, so takenAt must be 19 characters; the NUL is the twentieth.
    tiff += u16(1) + entry(0x9003, 2, 20, u32(text)) + u32(0) + takenAt + std::string(1, '\0');
  }
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the marker: orientation alone gives 6 + 26
  // + 2 = 34.
  const std::size_t length = payload.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xE1" + std::string{char(length >> 8), char(length & 0xFF)} +
         payload + jpeg.substr(2);
}

namespace {

std::size_t FindMarker(const std::string& jpeg, unsigned char marker, std::size_t from = 0) {
  // Testing i + 1 keeps the second byte in range, and an empty string falls through to npos.
  for (std::size_t i = from; i + 1 < jpeg.size(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
        static_cast<unsigned char>(jpeg[i + 1]) == marker) {
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string WithFrameSize(std::string jpeg, std::uint16_t width, std::uint16_t height) {
  std::size_t sof = FindMarker(jpeg, 0xC0);
  if (sof == std::string::npos) sof = FindMarker(jpeg, 0xC2);
  if (sof == std::string::npos) throw std::runtime_error("no frame header");
  // FF Cx, length (2), precision (1), height (2), width (2).
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  // JPEG stores the high byte first: a width of 300 becomes 01 2C.
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

std::string WithRepeatedLastScan(const std::string& progressiveJpeg, int extra) {
  // In entropy-coded data 0xFF is always followed by 0x00 or a restart
  // marker, so the last SOS marker starts the last scan, which runs to EOI.
  std::size_t last = std::string::npos;
  for (std::size_t at = FindMarker(progressiveJpeg, 0xDA); at != std::string::npos;
       at = FindMarker(progressiveJpeg, 0xDA, at + 2)) {
    last = at;
  }
  const std::size_t eoi = progressiveJpeg.rfind("\xFF\xD9");
  if (last == std::string::npos || eoi == std::string::npos || eoi < last) {
    throw std::runtime_error("no scan to repeat");
  }
  // Tables defined before this scan are not copied; they stay in force for the repeats.
  const std::string scan = progressiveJpeg.substr(last, eoi - last);
  std::string out = progressiveJpeg.substr(0, eoi);
  for (int i = 0; i < extra; ++i) out += scan;
  out += "\xFF\xD9";
  return out;
}

std::string SlowProgressiveJpeg(int width, int height, int scans) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  // DC; AC 1..63 to bit 1; the AC band refined by its last bit.
  static const jpeg_scan_info script[] = {
      {1, {0}, 0, 0, 0, 0},
      {1, {0}, 1, 63, 0, 1},
      {1, {0}, 1, 63, 1, 0},
  };
  // Set after jpeg_set_defaults, which clears any scan script.
  cinfo.scan_info = script;
  cinfo.num_scans = 3;
  // The coefficients are written as they are: all zero, a flat grey.
  const auto blocks = [](int side) { return static_cast<JDIMENSION>((side + 7) / 8); };
  // TRUE asks for zeroed blocks. Sides round up to whole blocks: 17 pixels need 3.
  jvirt_barray_ptr coefficients = cinfo.mem->request_virt_barray(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE, blocks(width), blocks(height), 1);
  jpeg_write_coefficients(&cinfo, &coefficients);
  // The coefficients are coded here, so their array must live until now; buffer and size are final
  // only afterwards.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  // The script already wrote three scans: 10 asks for 7 repeats, and anything below 3 still gives
  // 3.
  return WithRepeatedLastScan(jpeg, std::max(scans - 3, 0));
}

int CountScans(const std::string& jpeg) {
  int count = 0;
  // Stepping by 2 passes the marker just found.
  for (std::size_t at = FindMarker(jpeg, 0xDA); at != std::string::npos;
       at = FindMarker(jpeg, 0xDA, at + 2)) {
    ++count;
  }
  return count;
}

}  // namespace ssaver::samples
