// WebP with libwebp: a still picture is decoded straight into the buffer; an
// animation gives its first frame as composed on the canvas. The ICCP and
// EXIF chunks are read through the demuxer.
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

#include "picture/Exif.h"
#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"

namespace ssaver::picture_detail {
namespace {

// Turns WebP bytes into 24-bit RGB rows, with any transparency shown over black. Construction
// reads the features, the canvas size and the metadata into facts_, so these are known before any
// pixel is decoded. Decode then takes one of two paths by the animation flag kept in features_,
// and can be called once. Failures that libwebp reports on the picture itself surface as EPicture.
// The input bytes are borrowed, not copied, and must outlive the decoder.
const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "the WebP data is corrupt";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "a WebP feature that is not supported";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the WebP file ends early";
    default:
      return "the WebP data cannot be decoded";
  }
}

struct DemuxDelete {
  void operator()(WebPDemuxer* demux) const noexcept { WebPDemuxDelete(demux); }
};
struct AnimDelete {
  void operator()(WebPAnimDecoder* decoder) const noexcept { WebPAnimDecoderDelete(decoder); }
};

class TWebPDecoder final : public TPictureDecoder {
 public:
  explicit TWebPDecoder(std::span<const std::uint8_t> data) : data_(data) {
    facts_.kind = TPictureKind::WebP;
    const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features_);
    if (status != VP8_STATUS_OK) throw EPicture(StatusText(status));
    // Format 0, undefined or mixed, also counts as not full chroma.
    facts_.fullChroma = features_.format == 2;  // lossless; lossy WebP is 4:2:0
    const WebPData whole{data.data(), data.size()};
    const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&whole));
    if (!demux) throw EPicture("the WebP container is corrupt");
    facts_.width = static_cast<std::int32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    facts_.height = static_cast<std::int32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    CheckPictureSize(facts_.width, facts_.height);
    WebPChunkIterator chunk;
    // Chunk numbers start at 1, so this asks for the first one. The iterator is released only when
    // the lookup succeeded.
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
      // An oversized profile is skipped, not refused: the picture still decodes, just without it.
      if (chunk.chunk.size <= kMaxPictureMetadata) {
        facts_.iccProfile.assign(reinterpret_cast<const char*>(chunk.chunk.bytes),
                                 chunk.chunk.size);
      }
      WebPDemuxReleaseChunkIterator(&chunk);
    }
    if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) {
      const picture_detail::ExifFacts exif =
          picture_detail::ReadExifFacts({chunk.chunk.bytes, chunk.chunk.size});
      facts_.orientation = exif.orientation;
      facts_.takenAt = exif.takenAt;
      WebPDemuxReleaseChunkIterator(&chunk);
    }
  }

  TRgbView Decode(std::int32_t, std::int32_t, TPixelBuffer& buffer) override {
    if (used_) throw EPicture("the picture was decoded already");
    // Set before the work starts, so a failed decode also uses up the one attempt.
    used_ = true;
    if (features_.has_animation) return DecodeFirstFrame(buffer);
    const bool alpha = features_.has_alpha != 0;
    const TRgbView view = alpha ? ReserveRgba(buffer, facts_.width, facts_.height)
                                : buffer.Reserve(facts_.width, facts_.height);
    // libwebp gets the whole buffer's size and returns null rather than write past it. With a
    // stride of 300 and 50 rows that is 15000 bytes.
    const std::size_t size = view.Stride * static_cast<std::size_t>(view.Height);
    const int stride = static_cast<int>(view.Stride);
    const std::uint8_t* done =
        alpha ? WebPDecodeRGBAInto(data_.data(), data_.size(), view.Data, size, stride)
              : WebPDecodeRGBInto(data_.data(), data_.size(), view.Data, size, stride);
    if (done == nullptr) throw EPicture("the WebP data cannot be decoded");
    // This call delivers colours not yet multiplied by alpha, unlike the animation path, so they
    // still have to be darkened here.
    if (alpha) CompositeOnBlack(view, false);
    return view;
  }

 private:
  TRgbView DecodeFirstFrame(TPixelBuffer& buffer) {
    WebPAnimDecoderOptions options;
    // Fills in the defaults, so it must come before the fields set below; it fails when header and
    // library versions do not match.
    if (!WebPAnimDecoderOptionsInit(&options)) throw EPicture("the WebP decoder cannot start");
    options.color_mode = MODE_rgbA;  // premultiplied: composited onto black by dropping alpha
    options.use_threads = 0;
    const WebPData whole{data_.data(), data_.size()};
    const std::unique_ptr<WebPAnimDecoder, AnimDelete> decoder(
        WebPAnimDecoderNew(&whole, &options));
    if (!decoder) throw EPicture("the WebP animation is corrupt");
    // The canvas belongs to the decoder and dies with it, so its pixels are copied out before
    // returning.
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) {
      throw EPicture("the WebP animation's first frame cannot be decoded");
    }
    const TRgbView view = buffer.Reserve(facts_.width, facts_.height);
    // Canvas rows are packed without padding at 4 bytes a pixel: a width of 100 gives 400. The
    // output has its own stride, hence Row(y).
    const std::size_t canvasStride = static_cast<std::size_t>(facts_.width) * 4;
    for (std::int32_t y = 0; y < facts_.height; ++y) {
      const std::uint8_t* in = canvas + canvasStride * static_cast<std::size_t>(y);
      std::uint8_t* out = view.Row(y);
      // Copies R, G and B and steps over alpha. A red of 200 at alpha 128 arrives as about 100,
      // already its value over black.
      for (std::int32_t x = 0; x < facts_.width; ++x, in += 4, out += 3) std::memcpy(out, in, 3);
    }
    return view;
  }

  std::span<const std::uint8_t> data_;
  WebPBitstreamFeatures features_{};
  bool used_ = false;
};

}  // namespace

std::unique_ptr<TPictureDecoder> OpenWebP(std::span<const std::uint8_t> data) {
  // A constructor failure passes through as its exception, so the result is never null.
  return std::make_unique<TWebPDecoder>(data);
}

}  // namespace ssaver::picture_detail
