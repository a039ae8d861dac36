// TIFF with libtiff, read from memory: the first page (directory) through
// libtiff's RGBA interface, which knows every photometric kind (grey,
// palette, RGB, YCbCr, CMYK, CIELab) and depth, scales 16 bits with
// rounding and premultiplies unassociated alpha, which is compositing onto
// black. Rows come as stored; the orientation tag turns them later.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include <tiffio.h>

#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"

namespace ssaver::picture_detail {
namespace {

struct Input {
  std::span<const std::uint8_t> data;
  std::uint64_t at = 0;
  char message[256] = "";
};

extern "C" {
static tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t size) {
  Input* input = static_cast<Input*>(handle);
  if (size < 0 || input->at > input->data.size()) return 0;
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(size), input->data.size() - input->at);
  std::memcpy(out, input->data.data() + input->at, n);
  input->at += n;
  return static_cast<tmsize_t>(n);
}
static tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
  return 0;
}
static toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  Input* input = static_cast<Input*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = input->at;
  if (whence == SEEK_END) base = input->data.size();
  input->at = base + offset;
  return input->at;
}
static int CloseProc(thandle_t) {
  return 0;
}
static toff_t SizeProc(thandle_t handle) {
  return static_cast<Input*>(handle)->data.size();
}
static int MapProc(thandle_t, void**, toff_t*) {
  return 0;
}
static void UnmapProc(thandle_t, void*, toff_t) {}
// The first error is the reason given; warnings are not errors.
static int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
  Input* input = static_cast<Input*>(user);
  if (input->message[0] == '\0')
    std::vsnprintf(input->message, sizeof input->message, format, args);
  return 1;
}
static int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}
}

// The bytes libtiff copies for the values of the first directory's tags and
// its EXIF directory's: every value too long for its entry and within the
// file. Only tags that name the same bytes over and over take more than the
// file holds.
class TTagValueSum {
 public:
  explicit TTagValueSum(std::span<const std::uint8_t> data) : data_(data) {
    if (data.size() < 16) return;
    little_ = data[0] == 'I';
    big_ = Read(2, 2) == 43;
    AddDirectory(big_ ? Read(8, 8) : Read(4, 4), true);
  }
  std::uint64_t Bytes() const noexcept { return bytes_; }

 private:
  std::uint64_t Read(std::uint64_t at, int size) const noexcept {
    if (at > data_.size() || data_.size() - at < static_cast<std::uint64_t>(size)) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t byte = data_[at + (little_ ? size - 1 - i : i)];
      value = value << 8 | byte;
    }
    return value;
  }

  static std::uint64_t TypeSize(std::uint64_t type) noexcept {
    static constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4,
                                              8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
  }

  void AddDirectory(std::uint64_t at, bool followExif) {
    const int countSize = big_ ? 8 : 2, entrySize = big_ ? 20 : 12, fieldSize = big_ ? 8 : 4;
    const std::uint64_t entries = std::min<std::uint64_t>(Read(at, countSize), 0xFFFF);
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::uint64_t entry = at + countSize + i * entrySize;
      if (entry + entrySize > data_.size()) break;
      const std::uint64_t tag = Read(entry, 2), type = TypeSize(Read(entry + 2, 2));
      const std::uint64_t count = Read(entry + 4, fieldSize);
      const std::uint64_t value = Read(entry + 4 + fieldSize, fieldSize);
      if (type != 0 && count <= data_.size() / type && count * type > std::uint64_t(fieldSize) &&
          value <= data_.size() - count * type) {
        bytes_ += count * type;
      }
      if (tag == TIFFTAG_EXIFIFD && followExif) AddDirectory(value, false);
    }
  }

  std::span<const std::uint8_t> data_;
  bool little_ = true;
  bool big_ = false;
  std::uint64_t bytes_ = 0;
};

struct TiffClose {
  void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const noexcept { TIFFOpenOptionsFree(options); }
};
struct RgbaEnd {
  void operator()(TIFFRGBAImage* image) const noexcept { TIFFRGBAImageEnd(image); }
};

class TTiffDecoder final : public TPictureDecoder {
 public:
  explicit TTiffDecoder(std::span<const std::uint8_t> data) {
    facts_.kind = TPictureKind::Tiff;
    facts_.fullChroma = true;
    input_->data = data;
    // Some slack for values that writers share (bits per sample, say).
    if (TTagValueSum(data).Bytes() > data.size() + (std::uint64_t{1} << 20)) {
      throw EPicture("the TIFF file's tags repeat their data beyond its size");
    }
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) throw EPicture("out of memory");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t{256} << 20);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, input_.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, input_.get());
    // "m": no memory mapping; "h": the header only, directories on demand.
    tiff_.reset(TIFFClientOpenExt("picture", "rm", input_.get(), ReadProc, WriteProc, SeekProc,
                                  CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
    if (!tiff_) Fail("the TIFF file cannot be read");
    TIFF* tiff = tiff_.get();
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    CheckPictureSize(width, height);
    facts_.width = static_cast<std::int32_t>(width);
    facts_.height = static_cast<std::int32_t>(height);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (orientation >= 1 && orientation <= 8) {
      facts_.orientation = static_cast<TOrientation>(orientation);
    }
    std::uint32_t iccSize = 0;
    void* icc = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc != nullptr &&
        iccSize <= kMaxPictureMetadata) {
      facts_.iccProfile.assign(static_cast<const char*>(icc), iccSize);
    }
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    facts_.greyPixels =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    ReadDate();
  }

  TRgbView Decode(std::int32_t, std::int32_t, TPixelBuffer& buffer) override {
    TIFF* tiff = tiff_.get();
    char reason[1024] = "";
    TIFFRGBAImage image{};
    // Stop on the first error: otherwise libtiff fills a strip it cannot read
    // with the one read before and reports success.
    if (!TIFFRGBAImageOK(tiff, reason) || !TIFFRGBAImageBegin(&image, tiff, 1, reason)) {
      throw EPicture(reason[0] != '\0' ? reason : "the TIFF picture cannot be decoded");
    }
    const std::unique_ptr<TIFFRGBAImage, RgbaEnd> end(&image);
    // Rows as stored, top first: the orientation is applied by the caller.
    image.req_orientation = image.orientation;
    const std::uint32_t width = image.width, height = image.height;
    if (width != static_cast<std::uint32_t>(facts_.width) ||
        height != static_cast<std::uint32_t>(facts_.height)) {
      throw EPicture("the TIFF picture changed its size");
    }
    const TRgbView view = buffer.Reserve(facts_.width, facts_.height);
    // A band of rows at a time keeps the 4-byte pixels to a small buffer.
    const std::uint32_t band = std::max<std::uint32_t>(1, (1u << 20) / width);
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * std::min(band, height));
    for (std::uint32_t top = 0; top < height; top += band) {
      const std::uint32_t rows = std::min(band, height - top);
      image.row_offset = static_cast<int>(top);
      image.col_offset = 0;
      // An error libtiff reported is a refusal even where it went on.
      if (!TIFFRGBAImageGet(&image, raster.data(), width, rows) || input_->message[0] != '\0') {
        Fail("the TIFF picture's data cannot be decoded");
      }
      for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint32_t* in = raster.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = view.Row(static_cast<std::int32_t>(top + y));
        for (std::uint32_t x = 0; x < width; ++x, out += 3) {
          // Premultiplied: dropping alpha composites onto black.
          out[0] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
          out[1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
          out[2] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
        }
      }
    }
    return view;
  }

 private:
  [[noreturn]] void Fail(const char* fallback) {
    throw EPicture(input_->message[0] != '\0' ? input_->message : fallback);
  }

  // DateTimeOriginal from the EXIF directory, else the TIFF DateTime; then
  // back to the first page.
  void ReadDate() {
    TIFF* tiff = tiff_.get();
    const auto take = [&](const char* text) {
      if (text != nullptr && std::strlen(text) >= 19 && text[0] >= '1' && text[0] <= '9') {
        facts_.takenAt.assign(text, 19);
      }
    };
    char* text = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_DATETIME, &text)) take(text);
    toff_t exif = 0;
    if (TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exif) && TIFFReadEXIFDirectory(tiff, exif)) {
      for (const ttag_t tag : {EXIFTAG_DATETIMEORIGINAL, EXIFTAG_DATETIMEDIGITIZED}) {
        text = nullptr;
        if (TIFFGetField(tiff, tag, &text) && text != nullptr && text[0] >= '1' && text[0] <= '9' &&
            std::strlen(text) >= 19) {
          facts_.takenAt.assign(text, 19);
          break;
        }
      }
      if (!TIFFSetDirectory(tiff, 0)) Fail("the TIFF file cannot be read");
    }
    input_->message[0] = '\0';
  }

  std::unique_ptr<Input> input_ = std::make_unique<Input>();
  std::unique_ptr<TIFF, TiffClose> tiff_;
};

}  // namespace

std::unique_ptr<TPictureDecoder> OpenTiff(std::span<const std::uint8_t> data) {
  return std::make_unique<TTiffDecoder>(data);
}

}  // namespace ssaver::picture_detail
