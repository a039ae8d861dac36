// PNG with libpng: palette, grey and tRNS expanded to R G B (A), 16 bits
// scaled to 8 with rounding, alpha composited onto black. An animated PNG
// gives the image every reader shows, its first frame. The iCCP profile and
// the eXIf block are read; every other ancillary chunk (text, compressed
// text, private ones) is skipped as it is read, so that it costs no memory,
// and chunks after the image data are not looked at.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "picture/Exif.h"
#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"

namespace ssaver::picture_detail {
namespace {

struct Input {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;
};

// libpng's error exit must not return: it jumps back to the step that called
// into libpng, a function with no C++ object alive across the call.
struct Errors {
  std::jmp_buf jump;
  char message[256] = "";
};

extern "C" {
static void OnError(png_structp png, png_const_charp message) {
  Errors* errors = static_cast<Errors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  std::longjmp(errors->jump, 1);
}
static void OnWarning(png_structp, png_const_charp) {}
static void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  Input* input = static_cast<Input*>(png_get_io_ptr(png));
  if (count > input->data.size() - input->at) png_error(png, "the file ends early");
  std::memcpy(out, input->data.data() + input->at, count);
  input->at += count;
}
}

struct Png {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Errors errors;
  Input input;
  ~Png() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads up to the image data and sets up the transformations; false on error.
bool ReadInfo(Png& p, TPictureFacts& facts, bool& hasAlpha) {
  if (setjmp(p.errors.jump) != 0) return false;
  png_set_read_fn(p.png, &p.input, ReadBytes);
  // Larger ones are refused here, before memory is given.
  png_set_user_limits(p.png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(p.png, kMaxPictureMetadata);
  // All ancillary chunks skipped (tRNS is exempt), then the two read here
  // handled again by libpng.
  png_set_keep_unknown_chunks(p.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static constexpr png_byte kRead[] = "iCCP\0eXIf";
  png_set_keep_unknown_chunks(p.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kRead, 2);
  png_read_info(p.png, p.info);
  facts.width = static_cast<std::int32_t>(png_get_image_width(p.png, p.info));
  facts.height = static_cast<std::int32_t>(png_get_image_height(p.png, p.info));
  png_charp name = nullptr;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  int compression = 0;
  if (png_get_iCCP(p.png, p.info, &name, &compression, &profile, &profileSize) != 0) {
    facts.iccProfile.assign(reinterpret_cast<const char*>(profile), profileSize);
  }
  png_bytep exif = nullptr;
  png_uint_32 exifSize = 0;
  if (png_get_eXIf_1(p.png, p.info, &exifSize, &exif) != 0 && exif != nullptr) {
    const picture_detail::ExifFacts exifFacts = picture_detail::ReadExifFacts({exif, exifSize});
    facts.orientation = exifFacts.orientation;
    facts.takenAt = exifFacts.takenAt;
  }
  const int type = png_get_color_type(p.png, p.info);
  facts.greyPixels = (type & PNG_COLOR_MASK_COLOR) == 0;
  hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(p.png, p.info, PNG_INFO_tRNS);
  png_set_expand(p.png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(p.png);
  png_set_gray_to_rgb(p.png);
  png_set_interlace_handling(p.png);
  png_read_update_info(p.png, p.info);
  return true;
}

bool ReadRows(Png& p, std::vector<png_bytep>& rows) {
  if (setjmp(p.errors.jump) != 0) return false;
  png_read_image(p.png, rows.data());
  return true;
}

class TPngDecoder final : public TPictureDecoder {
 public:
  explicit TPngDecoder(std::span<const std::uint8_t> data) {
    facts_.kind = TPictureKind::Png;
    facts_.fullChroma = true;
    p_.input.data = data;
    p_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &p_.errors, OnError, OnWarning);
    if (p_.png != nullptr) p_.info = png_create_info_struct(p_.png);
    if (p_.info == nullptr) throw EPicture("out of memory");
    if (!ReadInfo(p_, facts_, hasAlpha_)) throw EPicture(p_.errors.message);
    CheckPictureSize(facts_.width, facts_.height);
  }

  TRgbView Decode(std::int32_t, std::int32_t, TPixelBuffer& buffer) override {
    if (used_) throw EPicture("the picture was decoded already");
    used_ = true;
    const TRgbView view = hasAlpha_ ? ReserveRgba(buffer, facts_.width, facts_.height)
                                    : buffer.Reserve(facts_.width, facts_.height);
    if (png_get_rowbytes(p_.png, p_.info) !=
        static_cast<std::size_t>(facts_.width) * (hasAlpha_ ? 4 : 3)) {
      throw EPicture("unexpected PNG row layout");
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(facts_.height));
    for (std::int32_t y = 0; y < facts_.height; ++y) rows[y] = view.Row(y);
    if (!ReadRows(p_, rows)) throw EPicture(p_.errors.message);
    if (hasAlpha_) CompositeOnBlack(view, false);
    return view;
  }

 private:
  Png p_;
  bool hasAlpha_ = false;
  bool used_ = false;
};

}  // namespace

std::unique_ptr<TPictureDecoder> OpenPng(std::span<const std::uint8_t> data) {
  return std::make_unique<TPngDecoder>(data);
}

}  // namespace ssaver::picture_detail
