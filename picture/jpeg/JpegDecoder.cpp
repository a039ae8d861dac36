#include "picture/jpeg/JpegDecoder.h"

#include <algorithm>
#include <optional>

#include <jerror.h>

#include "picture/Exif.h"
#include "picture/jpeg/JpegErrorManager.h"
#include "picture/jpeg/JpegExif.h"

namespace ssaver {

using jpeg_detail::ErrorManager;

namespace {

extern "C" {
// libjpeg's progress hook with the stop signal of the decode, if any.
struct Progress {
  jpeg_progress_mgr pub{};
  const TStopSignal* stop = nullptr;
};

// Called while libjpeg consumes input (once per row of blocks): an endless
// run of scans is refused here, and a decode asked to stop gives up here.
static void ProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* progress = reinterpret_cast<const Progress*>(cinfo->progress);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans ||
      (progress->stop != nullptr && progress->stop->Stopped())) {
    cinfo->err->msg_code = JERR_BAD_PROGRESSION;
    cinfo->err->error_exit(cinfo);
  }
}
}  // extern "C"

bool IsCmyk(J_COLOR_SPACE space) {
  return space == JCS_CMYK || space == JCS_YCCK;
}

}  // namespace

struct TJpegDecoder::State {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  Progress progress{};
  bool created = false;
  bool used = false;
  mutable std::optional<TOrientation> orientation;

  State() {
    cinfo.err = jpeg_detail::InstallErrorManager(err);
    progress.pub.progress_monitor = ProgressMonitor;
  }
  ~State() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  int Code() const { return err.pub.msg_code; }
};

namespace {

using State = TJpegDecoder::State;

bool ReadHeader(State& s, const unsigned char* data, unsigned long size) {
  if (setjmp(s.err.jump) != 0) return false;
  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  s.cinfo.progress = &s.progress.pub;
  jpeg_mem_src(&s.cinfo, data, size);
  // Kept for the orientation; nothing else of the metadata is looked at.
  jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&s.cinfo, TRUE);
  // libjpeg cannot turn CMYK into RGB; those pictures come out as CMYK and
  // are converted row by row.
  s.cinfo.out_color_space = IsCmyk(s.cinfo.jpeg_color_space) ? JCS_CMYK : JCS_RGB;
  jpeg_calc_output_dimensions(&s.cinfo);
  return true;
}

// Starts decompression, then narrows the columns to [*left, *left + *width)
// rounded out to whole iMCUs and skips `skip` rows.
bool Start(State& s, JDIMENSION* left, JDIMENSION* width, JDIMENSION skip) {
  if (setjmp(s.err.jump) != 0) return false;
  jpeg_start_decompress(&s.cinfo);
  if (left != nullptr) jpeg_crop_scanline(&s.cinfo, left, width);
  if (skip > 0) jpeg_skip_scanlines(&s.cinfo, skip);
  return true;
}

// Adobe writers store CMYK inverted (255 = no ink).
void CmykToRgb(const JSAMPLE* cmyk, JSAMPLE* rgb, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x) {
    unsigned c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    rgb[3 * x] = static_cast<JSAMPLE>((c * k + 127) / 255);
    rgb[3 * x + 1] = static_cast<JSAMPLE>((m * k + 127) / 255);
    rgb[3 * x + 2] = static_cast<JSAMPLE>((y * k + 127) / 255);
  }
}

// Reads `count` rows into out, one row at a time; cmykRow is scratch for CMYK
// pictures. The rest of the file is left unread.
bool ReadRows(State& s, const TRgbView& out, JDIMENSION count, JSAMPROW cmykRow) {
  if (setjmp(s.err.jump) != 0) return false;
  const bool inverted = s.cinfo.saw_Adobe_marker;
  for (JDIMENSION done = 0; done < count;) {
    JSAMPROW row = out.Row(static_cast<std::int32_t>(done));
    // libjpeg pads a truncated file, so every call yields its row.
    if (jpeg_read_scanlines(&s.cinfo, cmykRow != nullptr ? &cmykRow : &row, 1) != 1) break;
    if (cmykRow != nullptr) CmykToRgb(cmykRow, row, s.cinfo.output_width, inverted);
    ++done;
  }
  return true;
}

// One row of 4-byte CMYK pixels for a CMYK picture, else none.
JSAMPROW CmykScratch(const State& s, TPixelBuffer& scratch, std::int32_t width) {
  if (s.cinfo.out_color_space != JCS_CMYK) return nullptr;
  return scratch.Reserve(width * 2, 1).Data;  // 6 bytes a pixel >= 4
}

}  // namespace

std::int32_t ScaledSide(std::int32_t side, int eighths) noexcept {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(side) * eighths + 7) / 8);
}

TJpegDecoder::TJpegDecoder(std::span<const std::uint8_t> data) : state_(std::make_unique<State>()) {
  // libjpeg refuses empty input itself, with its own code.
  if (!ReadHeader(*state_, data.empty() ? nullptr : data.data(),
                  static_cast<unsigned long>(data.size()))) {
    throw EJPEG(state_->Code());
  }
  const std::int64_t pixels =
      static_cast<std::int64_t>(state_->cinfo.image_width) * state_->cinfo.image_height;
  if (pixels > kMaxPicturePixels) throw EJPEG(JERR_IMAGE_TOO_BIG);
}

TJpegDecoder::~TJpegDecoder() = default;

std::int32_t TJpegDecoder::Width() const noexcept {
  return static_cast<std::int32_t>(state_->cinfo.image_width);
}

std::int32_t TJpegDecoder::Height() const noexcept {
  return static_cast<std::int32_t>(state_->cinfo.image_height);
}

void TJpegDecoder::StopOn(const TStopSignal* stop) noexcept {
  state_->progress.stop = stop;
}

int TJpegDecoder::WarningCount() const noexcept {
  return state_->err.warnings;
}

TChroma TJpegDecoder::Chroma() const noexcept {
  const jpeg_decompress_struct& c = state_->cinfo;
  if (c.num_components == 1) return TChroma::Gray;
  if (c.num_components != 3) return TChroma::Other;
  const jpeg_component_info* comp = c.comp_info;
  if (comp[1].h_samp_factor != comp[2].h_samp_factor ||
      comp[1].v_samp_factor != comp[2].v_samp_factor) {
    return TChroma::Other;
  }
  const int h = comp[0].h_samp_factor, v = comp[0].v_samp_factor;
  const int ch = comp[1].h_samp_factor, cv = comp[1].v_samp_factor;
  if (h == ch && v == cv) return TChroma::Full444;
  if (h == 2 * ch && v == cv) return TChroma::Half422;
  if (h == 2 * ch && v == 2 * cv) return TChroma::Quarter420;
  return TChroma::Other;
}

TOrientation TJpegDecoder::Orientation() const {
  if (!state_->orientation) {
    state_->orientation = ExifOrientation(jpeg_detail::FirstExifPayload(state_->cinfo.marker_list));
  }
  return *state_->orientation;
}

std::string TJpegDecoder::DateTaken() const {
  return picture_detail::ReadExifFacts(jpeg_detail::FirstExifPayload(state_->cinfo.marker_list))
      .takenAt;
}

TRgbView TJpegDecoder::DecodeWindow(std::int32_t left, std::int32_t top, std::int32_t width,
                                    std::int32_t height, TPixelBuffer& buffer) {
  State& s = *state_;
  if (s.used || left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > Width() ||
      top + height > Height()) {
    return {};
  }
  s.used = true;
  // Upsampled chroma at a crop edge would be computed from the edge pixel
  // alone; one more column on each side keeps the wanted ones as a full decode
  // makes them.
  JDIMENSION cropLeft = static_cast<JDIMENSION>(std::max(left - 1, 0));
  JDIMENSION cropWidth = static_cast<JDIMENSION>(std::min(left + width + 1, Width())) - cropLeft;
  const bool crop = cropWidth < static_cast<JDIMENSION>(Width());
  if (!Start(s, crop ? &cropLeft : nullptr, crop ? &cropWidth : nullptr,
             static_cast<JDIMENSION>(top))) {
    throw EJPEG(s.Code());
  }
  if (!crop) cropLeft = 0;
  const std::int32_t decodedWidth = static_cast<std::int32_t>(s.cinfo.output_width);
  const TRgbView all = buffer.Reserve(decodedWidth, height);
  TPixelBuffer cmyk;
  const JSAMPROW cmykRow = CmykScratch(s, cmyk, decodedWidth);
  if (!ReadRows(s, all, static_cast<JDIMENSION>(height), cmykRow)) throw EJPEG(s.Code());
  TRgbView view = all;
  view.Data += static_cast<std::size_t>(left - static_cast<std::int32_t>(cropLeft)) * 3;
  view.Width = width;
  return view;
}

TRgbView TJpegDecoder::DecodeScaled(int eighths, TPixelBuffer& buffer) {
  State& s = *state_;
  if (s.used || eighths < 1 || eighths > 8) return {};
  s.used = true;
  s.cinfo.scale_num = static_cast<unsigned>(eighths);
  s.cinfo.scale_denom = 8;
  if (!Start(s, nullptr, nullptr, 0)) throw EJPEG(s.Code());
  const std::int32_t width = static_cast<std::int32_t>(s.cinfo.output_width);
  const std::int32_t height = static_cast<std::int32_t>(s.cinfo.output_height);
  const TRgbView all = buffer.Reserve(width, height);
  TPixelBuffer cmyk;
  const JSAMPROW cmykRow = CmykScratch(s, cmyk, width);
  if (!ReadRows(s, all, static_cast<JDIMENSION>(height), cmykRow)) throw EJPEG(s.Code());
  return all;
}

}  // namespace ssaver
