// The decoders behind OpenPicture, one a format, and what they share.
// Internal to picture/.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "picture/PictureDecoder.h"

namespace ssaver::picture_detail {

// The picture opened by its format's decoder in this process. Throws
// EPicture for bytes of no known kind.
std::unique_ptr<TPictureDecoder> OpenInProcess(std::span<const std::uint8_t> data);

// Whether this process decodes pictures of the kinds that need it in a
// child process (picture/ChildDecoding.h), and such a picture so opened.
bool ChildDecodingEnabled() noexcept;
std::unique_ptr<TPictureDecoder> OpenInChild(std::span<const std::uint8_t> data, TPictureKind kind);

std::unique_ptr<TPictureDecoder> OpenJpeg(std::span<const std::uint8_t> data);
std::unique_ptr<TPictureDecoder> OpenHeif(std::span<const std::uint8_t> data, TPictureKind kind);
std::unique_ptr<TPictureDecoder> OpenPng(std::span<const std::uint8_t> data);
std::unique_ptr<TPictureDecoder> OpenWebP(std::span<const std::uint8_t> data);
std::unique_ptr<TPictureDecoder> OpenTiff(std::span<const std::uint8_t> data);

// A view of width x height pixels whose rows have room for 4 bytes a pixel,
// so that R G B A rows can be decoded into it and then narrowed in place by
// CompositeOnBlack.
TRgbView ReserveRgba(TPixelBuffer& buffer, std::int32_t width, std::int32_t height);

// Turns each row of R G B A pixels (premultiplied or not) at the start of
// view's rows into R G B composited onto black, in place.
void CompositeOnBlack(const TRgbView& view, bool premultiplied);

}  // namespace ssaver::picture_detail
