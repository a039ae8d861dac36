#include "tools/pack/PictureSurvey.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "picture/ExifDate.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace ssaver::tools {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return:
// jump back to the survey, which then answers "not a picture".
struct SurveyErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<SurveyErrors*>(info->err)->jump, 1);
}
void Quiet(j_common_ptr, int) {}

std::string TakenAt(j_decompress_ptr info) {
  for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
        std::memcmp(marker->data, "Exif\0\0", 6) != 0) {
      continue;
    }
    return ExifDateTaken({marker->data, marker->data_length});
  }
  return {};
}

// Reads the header through source (set up by the caller's function).
template <typename SetSource>
std::optional<PictureFacts> Survey(bool wantDate, SetSource setSource) {
  jpeg_decompress_struct info{};
  SurveyErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOut;
  errors.manager.emit_message = Quiet;
  // Nothing with a destructor may live between setjmp and a longjmp.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  setSource(&info);
  if (wantDate) jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  const int result = jpeg_read_header(&info, TRUE);
  if (result != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  PictureFacts facts;
  facts.width = static_cast<int>(info.image_width);
  facts.height = static_cast<int>(info.image_height);
  if (wantDate) facts.takenAt = TakenAt(&info);
  jpeg_destroy_decompress(&info);
  return facts;
}

bool StartsWithSoi(const unsigned char* bytes, std::size_t size) {
  return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

}  // namespace

std::optional<PictureFacts> SurveyPicture(std::span<const std::byte> bytes, bool wantDate) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (!StartsWithSoi(data, bytes.size())) return std::nullopt;
  return Survey(wantDate, [&](j_decompress_ptr info) {
    jpeg_mem_src(info, data, static_cast<unsigned long>(bytes.size()));
  });
}

std::optional<PictureFacts> SurveyPictureFile(const std::string& path, bool wantDate) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    throw EFOpenError(path, LastSystemErrorText());
  }
  unsigned char soi[2] = {};
  if (std::fread(soi, 1, 2, file.get()) != 2 || !StartsWithSoi(soi, 2)) return std::nullopt;
  std::rewind(file.get());
  return Survey(wantDate, [&](j_decompress_ptr info) { jpeg_stdio_src(info, file.get()); });
}

}  // namespace ssaver::tools
