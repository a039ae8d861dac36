#include "picture/PictureFacts.h"

#include <array>

#include <jerror.h>

#include "picture/Exif.h"
#include "picture/JpegErrorManager.h"
#include "platform/Streams.h"

namespace ssaver {

using jpeg_detail::ErrorManager;

namespace {

constexpr std::uint8_t kJpegStart[] = {0xFF, 0xD8};

bool StartsAsJpeg(std::span<const std::uint8_t> head) {
  return head.size() >= 2 && head[0] == kJpegStart[0] && head[1] == kJpegStart[1];
}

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

  HeaderReading() { cinfo.err = jpeg_detail::InstallErrorManager(err); }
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

template <typename SetSource>
std::optional<TPictureFacts> JpegFacts(SetSource setSource) {
  HeaderReading h;
  if (!ReadHeader(h, setSource)) return std::nullopt;
  TPictureFacts facts;
  facts.kind = TPictureKind::Jpeg;
  facts.width = static_cast<std::int32_t>(h.cinfo.image_width);
  facts.height = static_cast<std::int32_t>(h.cinfo.image_height);
  jpeg_detail::ExifFacts exif =
      jpeg_detail::ReadExifFacts(jpeg_detail::FirstExifPayload(h.cinfo.marker_list));
  facts.orientation = exif.orientation;
  facts.takenAt = std::move(exif.takenAt);
  return facts;
}

}  // namespace

std::optional<TPictureFacts> ReadPictureFacts(std::span<const std::byte> bytes) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  if (!StartsAsJpeg(data)) return std::nullopt;
  return JpegFacts([&](j_decompress_ptr cinfo) {
    jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
  });
}

std::optional<TPictureFacts> ReadPictureFileFacts(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  StreamSource source;
  source.stream = &file;
  const std::int64_t got =
      file.Read(source.buffer.data(), static_cast<std::int64_t>(source.buffer.size()));
  if (got <= 0 || !StartsAsJpeg({source.buffer.data(), static_cast<std::size_t>(got)})) {
    return std::nullopt;
  }
  source.pub.init_source = InitSource;
  source.pub.fill_input_buffer = FillInputBuffer;
  source.pub.skip_input_data = SkipInputData;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = TermSource;
  source.pub.next_input_byte = source.buffer.data();
  source.pub.bytes_in_buffer = static_cast<std::size_t>(got);
  return JpegFacts([&](j_decompress_ptr cinfo) { cinfo->src = &source.pub; });
}

}  // namespace ssaver
