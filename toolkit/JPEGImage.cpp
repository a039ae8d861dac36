#include "toolkit/JPEGImage.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

// jpeglib.h expects FILE and size_t to be declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/Format.h"

namespace ssaver {

EJPEG::EJPEG(int messageCode)
    : Exception(FormatText(kJPEGError, messageCode)), messageCode_(messageCode) {}

int JpegImageTooBigCode() noexcept {
  return JERR_IMAGE_TOO_BIG;
}
int JpegBadProgressionCode() noexcept {
  return JERR_BAD_PROGRESSION;
}
int JpegOutOfMemoryCode() noexcept {
  return JERR_OUT_OF_MEMORY;
}

namespace {

// libjpeg's default error exit ends the process. Ours jumps back to the step
// that called into libjpeg; each step is a function with no C++ object alive
// across the call, so the jump skips no destructor.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int warnings;
};

extern "C" {

static void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

static void EmitMessage(j_common_ptr cinfo, int level) {
  int& warnings = reinterpret_cast<ErrorManager*>(cinfo->err)->warnings;
  if (level < 0 && warnings < INT_MAX) ++warnings;
}

static void OutputMessage(j_common_ptr) {}

// Called while libjpeg consumes input; an endless run of scans is refused here.
static void ProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
    cinfo->err->msg_code = JERR_BAD_PROGRESSION;
    cinfo->err->error_exit(cinfo);
  }
}

}  // extern "C"

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};
  bool created = false;

  Decoder() {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    progress.progress_monitor = ProgressMonitor;
  }
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  int Code() const { return err.pub.msg_code; }
};

bool IsCmyk(J_COLOR_SPACE space) {
  return space == JCS_CMYK || space == JCS_YCCK;
}

// Reads the header and settles the output size and colour space.
bool ReadHeader(Decoder& d, const unsigned char* data, unsigned long size) {
  if (setjmp(d.err.jump) != 0) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  d.cinfo.progress = &d.progress;
  jpeg_mem_src(&d.cinfo, data, size);
  jpeg_read_header(&d.cinfo, TRUE);
  // libjpeg cannot turn CMYK into RGB; those pictures come out as CMYK and
  // are converted below.
  d.cinfo.out_color_space = IsCmyk(d.cinfo.jpeg_color_space) ? JCS_CMYK : JCS_RGB;
  jpeg_calc_output_dimensions(&d.cinfo);
  return true;
}

// Decodes every row into rows[]; cmykRow is scratch for CMYK pictures.
bool DecodeRows(Decoder& d, JSAMPROW* rows, JSAMPROW cmykRow) {
  if (setjmp(d.err.jump) != 0) return false;
  jpeg_start_decompress(&d.cinfo);
  const JDIMENSION height = d.cinfo.output_height;
  const JDIMENSION width = d.cinfo.output_width;
  while (d.cinfo.output_scanline < height) {
    if (cmykRow == nullptr) {
      jpeg_read_scanlines(&d.cinfo, rows + d.cinfo.output_scanline,
                          height - d.cinfo.output_scanline);
      continue;
    }
    JSAMPROW out = rows[d.cinfo.output_scanline];
    if (jpeg_read_scanlines(&d.cinfo, &cmykRow, 1) != 1) continue;
    // Adobe writers store CMYK inverted (255 = no ink).
    const bool inverted = d.cinfo.saw_Adobe_marker;
    for (JDIMENSION x = 0; x < width; ++x) {
      unsigned c = cmykRow[4 * x], m = cmykRow[4 * x + 1], y = cmykRow[4 * x + 2],
               k = cmykRow[4 * x + 3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      out[3 * x] = static_cast<JSAMPLE>((c * k + 127) / 255);
      out[3 * x + 1] = static_cast<JSAMPLE>((m * k + 127) / 255);
      out[3 * x + 2] = static_cast<JSAMPLE>((y * k + 127) / 255);
    }
  }
  // The rest of the file is not needed; destroying the decoder releases it.
  return true;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

TRgbPixels TJPEGImage::Pixels() const {
  if (Empty()) return {};
  return {pixels_.get(), width_, height_, static_cast<std::size_t>(width_) * 3};
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  // A memory stream is decoded where it lies; any other stream is read first.
  const std::int64_t position = stream.Position();
  const std::int64_t available = std::max<std::int64_t>(stream.Size() - position, 0);
  std::vector<unsigned char> copy;
  const unsigned char* data = nullptr;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    data = reinterpret_cast<const unsigned char*>(memory->Memory()) + position;
    memory->Seek(0, SeekOrigin::End);
  } else {
    copy.resize(static_cast<std::size_t>(available));
    stream.ReadBuffer(copy.data(), available);
    data = copy.data();
  }

  Decoder d;
  // libjpeg refuses empty input itself, with its own code.
  if (!ReadHeader(d, available > 0 ? data : nullptr, static_cast<unsigned long>(available))) {
    throw EJPEG(d.Code());
  }
  const std::int64_t width = d.cinfo.output_width;
  const std::int64_t height = d.cinfo.output_height;
  if (width * height > kMaxPicturePixels) throw EJPEG(JERR_IMAGE_TOO_BIG);

  const bool cmyk = d.cinfo.out_color_space == JCS_CMYK;
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  std::unique_ptr<std::uint8_t[]> pixels(
      new (std::nothrow) std::uint8_t[stride * static_cast<std::size_t>(height)]);
  std::unique_ptr<std::uint8_t[]> cmykRow;
  if (cmyk) cmykRow.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width) * 4]);
  std::vector<JSAMPROW> rows;
  try {
    rows.resize(static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    throw EJPEG(JERR_OUT_OF_MEMORY);
  }
  if (pixels == nullptr || (cmyk && cmykRow == nullptr)) throw EJPEG(JERR_OUT_OF_MEMORY);
  for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = pixels.get() + row * stride;

  if (!DecodeRows(d, rows.data(), cmykRow.get())) throw EJPEG(d.Code());

  pixels_ = std::move(pixels);
  width_ = static_cast<std::int32_t>(width);
  height_ = static_cast<std::int32_t>(height);
  warnings_ = d.err.warnings;
}

}  // namespace ssaver
