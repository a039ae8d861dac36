// Builds without a format's library (a Windows dependency prefix that lacks
// it) refuse that format's pictures by name instead of failing to link.
#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"
#include "platform/Format.h"

namespace ssaver::picture_detail {
namespace {

[[noreturn]] void Absent(TPictureKind kind) {
  throw EPicture(FormatText("%s pictures are not readable by this build", PictureKindName(kind)));
}

}  // namespace

#ifdef SSAVER_WITHOUT_HEIF
std::unique_ptr<TPictureDecoder> OpenHeif(std::span<const std::uint8_t>, TPictureKind kind) {
  Absent(kind);
}
#endif
#ifdef SSAVER_WITHOUT_PNG
std::unique_ptr<TPictureDecoder> OpenPng(std::span<const std::uint8_t>) {
  Absent(TPictureKind::Png);
}
#endif
#ifdef SSAVER_WITHOUT_WEBP
std::unique_ptr<TPictureDecoder> OpenWebP(std::span<const std::uint8_t>) {
  Absent(TPictureKind::WebP);
}
#endif
#ifdef SSAVER_WITHOUT_TIFF
std::unique_ptr<TPictureDecoder> OpenTiff(std::span<const std::uint8_t>) {
  Absent(TPictureKind::Tiff);
}
#endif

}  // namespace ssaver::picture_detail
