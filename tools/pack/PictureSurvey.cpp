/*
 * Tells a picture's kind, size and date without decoding its pixels, or why it cannot be read.
 * Both entry points first recognise the format by content and return nothing for an unknown one. A
 * JPEG goes to Survey, which has libjpeg read the header from memory or from the open file; other
 * formats go to SurveyOther, which needs all the bytes. A picture that is recognised but broken
 * comes back as facts with unreadable set, so the caller can still count it by kind.
 */
#include "tools/pack/PictureSurvey.h"

#include <libexif/exif-data.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "picture/PictureError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "tools/pack/BindPipeline.h"

namespace ssaver::tools {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return:
// jump back to the survey, which then gives libjpeg's reason. The first
// warning is kept: of a cut file it says why better than the error after it.
struct SurveyErrors {
  // Must stay the first member: libjpeg hands back a pointer to this manager, and the handlers
  // cast it to SurveyErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char warning[JMSG_LENGTH_MAX];
};

void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<SurveyErrors*>(info->err)->jump, 1);
}
void Quiet(j_common_ptr info, int level) {
  // libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped. Replacing
  // the default handler also keeps libjpeg from printing on standard error.
  SurveyErrors* errors = reinterpret_cast<SurveyErrors*>(info->err);
  if (level < 0 && errors->warning[0] == '\0') errors->manager.format_message(info, errors->warning);
}

std::string TextOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->size < 19) return {};
  // "YYYY:MM:DD HH:MM:SS"; cameras without a clock write blanks or zeros.
  std::string text(reinterpret_cast<const char*>(entry->data), 19);
  // A blank or "0000:00:00 00:00:00" gives an empty text, which makes TakenAt try its next tag.
  if (text[0] < '1' || text[0] > '9') return {};
  return text;
}

std::string TakenAt(j_decompress_ptr info) {
  for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
    // APP1 also carries XMP, so the six-byte Exif header decides. The first marker that has it
    // settles the answer, even when it yields no date.
    if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
        std::memcmp(marker->data, "Exif\0\0", 6) != 0) {
      continue;
    }
    std::unique_ptr<ExifData, void (*)(ExifData*)> data(
        exif_data_new_from_data(marker->data, marker->data_length), exif_data_unref);
    if (!data) return {};
    // The order is the preference: when the picture was taken, when it was digitised, then the
    // general date in IFD 0.
    for (const auto& [ifd, tag] : {std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
                                   std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED},
                                   std::pair{EXIF_IFD_0, EXIF_TAG_DATE_TIME}}) {
      std::string text = TextOf(data.get(), ifd, tag);
      if (!text.empty()) return text;
    }
    return {};
  }
  return {};
}

// Reads the header through source (set up by the caller's function).
template <typename SetSource>
std::optional<PictureFacts> Survey(bool wantDate, SetSource setSource) {
  // Zeroed, so that jpeg_destroy_decompress is harmless even when an error jumps out before the
  // decompressor is fully created.
  jpeg_decompress_struct info{};
  SurveyErrors errors{};
  // Fills in every handler, so the two replacements must come after it, and all of it before
  // jpeg_create_decompress, which can already report errors.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOut;
  errors.manager.emit_message = Quiet;
  // Nothing with a destructor may live between setjmp and a longjmp.
  if (setjmp(errors.jump) != 0) {
    char reason[JMSG_LENGTH_MAX] = "";
    errors.manager.format_message(reinterpret_cast<j_common_ptr>(&info), reason);
    jpeg_destroy_decompress(&info);
    PictureFacts unreadable;
    unreadable.unreadable = errors.warning[0] != '\0' ? errors.warning : reason;
    return unreadable;
  }
  jpeg_create_decompress(&info);
  setSource(&info);
  // Markers are kept only if asked for before the header is read; 0xFFFF covers the longest a
  // marker can be.
  if (wantDate) jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  const int result = jpeg_read_header(&info, TRUE);
  if (result != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    PictureFacts unreadable;
    unreadable.unreadable = "the JPEG file holds no picture";
    return unreadable;
  }
  PictureFacts facts;
  facts.width = static_cast<int>(info.image_width);
  facts.height = static_cast<int>(info.image_height);
  // The saved markers belong to info, so the date is copied out before info is destroyed. kind
  // keeps its default, Jpeg.
  if (wantDate) facts.takenAt = TakenAt(&info);
  jpeg_destroy_decompress(&info);
  return facts;
}

// A picture of another format, opened by its decoder.
PictureFacts SurveyOther(std::span<const std::uint8_t> bytes) {
  // Needs bytes that RecognisePicture knows, as the catch below dereferences its result. The date
  // is filled in whether or not the caller wanted it.
  PictureFacts facts;
  try {
    const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(bytes);
    const TPictureFacts& known = decoder->Facts();
    facts.kind = known.Kind;
    facts.width = known.Width;
    facts.height = known.Height;
    facts.takenAt = known.TakenAt;
  } catch (const EPicture& e) {
    facts.kind = *RecognisePicture(bytes);
    facts.unreadable = e.Message();
  }
  return facts;
}

// Enough of a file's start for RecognisePicture.
constexpr std::size_t kSignatureBytes = 64;

}  // namespace

std::optional<PictureFacts> SurveyPicture(std::span<const std::byte> bytes, bool wantDate) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  const std::optional<TPictureKind> kind = RecognisePicture(data);
  if (!kind) return std::nullopt;
  if (*kind != TPictureKind::Jpeg) return SurveyOther(data);
  return Survey(wantDate, [&](j_decompress_ptr info) {
    jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size()));
  });
}

std::optional<PictureFacts> SurveyPictureFile(const std::string& path, bool wantDate) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    throw EFOpenError(path, LastSystemErrorText());
  }
  std::uint8_t start[kSignatureBytes] = {};
  const std::size_t got = std::fread(start, 1, sizeof start, file.get());
  const std::optional<TPictureKind> kind = RecognisePicture({start, got});
  if (!kind) return std::nullopt;
  if (*kind != TPictureKind::Jpeg) {
    // The whole file is read anew by path, so this handle is closed first.
    file.reset();
    const std::vector<std::byte> bytes = ReadPictureFile(path);
    return SurveyOther({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  // libjpeg must see the file from its first byte, and the signature check has already consumed up
  // to 64.
  std::rewind(file.get());
  return Survey(wantDate, [&](j_decompress_ptr info) { jpeg_stdio_src(info, file.get()); });
}

}  // namespace ssaver::tools
