#include "picture/jpeg/JpegFacts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <jerror.h>

#include "picture/Exif.h"
#include "picture/jpeg/JpegErrorManager.h"
#include "picture/jpeg/JpegExif.h"
#include "platform/Format.h"

namespace ssaver::jpeg_detail {

namespace {

// A libjpeg source over a stream, read in pieces: the header of a large file
// costs one piece or a few.
struct StreamSource {
  jpeg_source_mgr pub{};
  TStream* stream = nullptr;
  std::array<JOCTET, 1 << 16> buffer{};
};

extern "C" {

static void InitSource(j_decompress_ptr) {}

static boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<StreamSource*>(cinfo->src);
  std::int64_t got =
      source->stream->Read(source->buffer.data(), static_cast<std::int64_t>(source->buffer.size()));
  if (got <= 0) {
    // The end (or a failed read) inside the header: an end-of-image marker
    // ends it, as libjpeg's own file source does.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->pub.next_input_byte = source->buffer.data();
  source->pub.bytes_in_buffer = static_cast<std::size_t>(got);
  return TRUE;
}

static void SkipInputData(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* source = cinfo->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  if (count > 0) {
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

static void TermSource(j_decompress_ptr) {}

}  // extern "C"

struct HeaderReading {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  bool created = false;

  HeaderReading() { cinfo.err = InstallErrorManager(err); }
  ~HeaderReading() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Reads the header through the source that setSource sets up; false when
// libjpeg refuses it. No C++ object lives across the calls into libjpeg.
template <typename SetSource>
bool ReadHeader(HeaderReading& h, SetSource& setSource) {
  if (setjmp(h.err.jump) != 0) return false;
  jpeg_create_decompress(&h.cinfo);
  h.created = true;
  setSource(&h.cinfo);
  jpeg_save_markers(&h.cinfo, JPEG_APP0 + 1, 0xFFFF);
  return jpeg_read_header(&h.cinfo, TRUE) == JPEG_HEADER_OK;
}

// libjpeg's reason for a refused header: its first warning where there is
// one (of a cut file it says why better than the error after it).
std::string RefusalReason(HeaderReading& h) {
  if (h.err.pub.msg_code == JERR_BAD_PRECISION) {
    return FormatText("%d-bit samples are not supported", h.err.pub.msg_parm.i[0]);
  }
  char text[JMSG_LENGTH_MAX] = "";
  h.err.pub.format_message(reinterpret_cast<j_common_ptr>(&h.cinfo), text);
  return text;
}

template <typename SetSource>
TPictureFacts JpegFacts(SetSource setSource) {
  HeaderReading h;
  TPictureFacts facts;
  if (!ReadHeader(h, setSource)) {
    facts.unreadable = RefusalReason(h);
    if (facts.unreadable.empty()) facts.unreadable = "the JPEG file holds no picture";
    return facts;
  }
  facts.kind = TPictureKind::Jpeg;
  facts.width = static_cast<std::int32_t>(h.cinfo.image_width);
  facts.height = static_cast<std::int32_t>(h.cinfo.image_height);
  picture_detail::ExifFacts exif =
      picture_detail::ReadExifFacts(FirstExifPayload(h.cinfo.marker_list));
  facts.orientation = exif.orientation;
  facts.takenAt = std::move(exif.takenAt);
  return facts;
}

}  // namespace

TPictureFacts JpegHeaderFacts(std::span<const std::uint8_t> data) {
  return JpegFacts([&](j_decompress_ptr cinfo) {
    jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
  });
}

TPictureFacts JpegStreamHeaderFacts(TStream& stream, std::span<const std::uint8_t> first) {
  StreamSource source;
  source.stream = &stream;
  const std::size_t got = std::min(first.size(), source.buffer.size());
  std::copy_n(first.data(), got, source.buffer.data());
  source.pub.init_source = InitSource;
  source.pub.fill_input_buffer = FillInputBuffer;
  source.pub.skip_input_data = SkipInputData;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = TermSource;
  source.pub.next_input_byte = source.buffer.data();
  source.pub.bytes_in_buffer = got;
  return JpegFacts([&](j_decompress_ptr cinfo) { cinfo->src = &source.pub; });
}

}  // namespace ssaver::jpeg_detail
