#include "picture/PictureFacts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <jerror.h>

#include "picture/Exif.h"
#include "picture/JpegErrorManager.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "platform/Format.h"
#include "platform/Streams.h"

namespace ssaver {

using jpeg_detail::ErrorManager;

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
std::optional<TPictureFacts> JpegFacts(SetSource setSource) {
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
  jpeg_detail::ExifFacts exif =
      jpeg_detail::ReadExifFacts(jpeg_detail::FirstExifPayload(h.cinfo.marker_list));
  facts.orientation = exif.orientation;
  facts.takenAt = std::move(exif.takenAt);
  return facts;
}

// A picture of another kind, opened by its decoder.
TPictureFacts DecoderFacts(std::span<const std::uint8_t> data, TPictureKind kind) {
  try {
    return OpenPicture(data)->Facts();
  } catch (const EPicture& e) {
    TPictureFacts facts;
    facts.kind = kind;
    facts.unreadable = e.Message();
    return facts;
  }
}

}  // namespace

const char* PictureKindName(TPictureKind kind) noexcept {
  switch (kind) {
    case TPictureKind::Jpeg:
      return "JPEG";
    case TPictureKind::Heif:
      return "HEIF";
    case TPictureKind::Avif:
      return "AVIF";
    case TPictureKind::Png:
      return "PNG";
    case TPictureKind::WebP:
      return "WebP";
    case TPictureKind::Tiff:
      return "TIFF";
  }
  return "?";
}

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// An ISO base media file (HEIF, AVIF) says what it is in its first box,
// "ftyp": a major brand and a list of compatible ones.
std::optional<TPictureKind> IsobmffKind(std::span<const std::uint8_t> bytes) {
  if (!StartsWith(bytes, 4, "ftyp") || bytes.size() < 16) return std::nullopt;
  const std::size_t boxSize = std::size_t{bytes[0]} << 24 | std::size_t{bytes[1]} << 16 |
                              std::size_t{bytes[2]} << 8 | bytes[3];
  const std::size_t end = std::min(bytes.size(), std::max<std::size_t>(boxSize, 16));
  const auto brandAt = [&](std::size_t at, const char* brand) {
    return StartsWith(bytes.first(end), at, brand);
  };
  for (const char* brand : {"avif", "avis"}) {
    if (brandAt(8, brand)) return TPictureKind::Avif;
  }
  for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx"}) {
    if (brandAt(8, brand)) return TPictureKind::Heif;
  }
  // A generic major brand ("mif1", "msf1"): the compatible ones tell.
  bool heif = brandAt(8, "mif1") || brandAt(8, "msf1");
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    if (brandAt(at, "avif") || brandAt(at, "avis")) return TPictureKind::Avif;
    heif = heif || brandAt(at, "heic") || brandAt(at, "heix") || brandAt(at, "mif1");
  }
  if (heif) return TPictureKind::Heif;
  return std::nullopt;
}

}  // namespace

std::optional<TPictureKind> RecognisePicture(std::span<const std::uint8_t> bytes) noexcept {
  if (StartsWith(bytes, 0, "\xFF\xD8\xFF")) return TPictureKind::Jpeg;
  if (StartsWith(bytes, 0, "\x89PNG\r\n\x1A\n")) return TPictureKind::Png;
  if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP")) return TPictureKind::WebP;
  // Classic and big TIFF in either byte order.
  for (const char* magic : {"II*", "MM", "II+"}) {
    if (!StartsWith(bytes, 0, magic)) continue;
    if (magic[1] == 'M' && bytes.size() >= 4 && (bytes[3] == '*' || bytes[3] == '+') &&
        bytes[2] == 0) {
      return TPictureKind::Tiff;
    }
    if (magic[1] == 'I' && bytes.size() >= 4 && bytes[3] == 0) return TPictureKind::Tiff;
  }
  return IsobmffKind(bytes);
}

std::optional<TPictureFacts> ReadPictureFacts(std::span<const std::byte> bytes) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  const std::optional<TPictureKind> kind = RecognisePicture(data);
  if (!kind) return std::nullopt;
  if (*kind != TPictureKind::Jpeg) return DecoderFacts(data, *kind);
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
  const std::optional<TPictureKind> kind = RecognisePicture(
      {source.buffer.data(), static_cast<std::size_t>(std::max<std::int64_t>(got, 0))});
  if (!kind) return std::nullopt;
  if (*kind != TPictureKind::Jpeg) {
    // The decoders read from memory: the whole file, as the binder then reads it.
    const std::int64_t size = file.Size();
    if (size > kMaxPictureFileSize) {
      TPictureFacts facts;
      facts.kind = *kind;
      facts.unreadable = "the file is larger than 2 GiB";
      return facts;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.SetPosition(0);
    file.ReadBuffer(bytes.data(), size);
    return DecoderFacts(bytes, *kind);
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
