// HEIF (HEVC inside, libde265) and AVIF (AV1 inside, dav1d or libaom) with
// libheif. The primary image is decoded with the file's own transformations
// (crop, rotation, mirror) applied by libheif, so the facts give the size as
// shown and no further turn: those transformations are the orientation, and
// an EXIF orientation tag inside is not applied again. The colour profile is
// an ICC one or, as AVIF often has it, colour primaries (nclx).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libheif/heif.h>

#include "picture/ColourConversion.h"
#include "picture/Exif.h"
#include "picture/HeifDerivedImages.h"
#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"

namespace ssaver::picture_detail {
namespace {

struct ContextFree {
  void operator()(heif_context* context) const noexcept { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(const heif_image_handle* handle) const noexcept {
    heif_image_handle_release(handle);
  }
};
struct ImageRelease {
  void operator()(const heif_image* image) const noexcept { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* options) const noexcept {
    heif_decoding_options_free(options);
  }
};
struct NclxFree {
  void operator()(heif_color_profile_nclx* nclx) const noexcept {
    heif_nclx_color_profile_free(nclx);
  }
};

void Check(const heif_error& error) {
  if (error.code == heif_error_Ok) return;
  // Some of the library's messages end in a line break, which a one-line
  // report must not carry.
  std::string message = error.message != nullptr ? error.message : "";
  message.erase(message.find_last_not_of(" \t\r\n") + 1);
  throw EPicture(message.empty() ? "the HEIF data is corrupt" : message);
}

// An ICC profile for primaries other than sRGB's (BT.709) with a transfer
// curve near sRGB's; nothing for sRGB and for what sRGB's curve cannot stand
// for (PQ, HLG), which is then shown as sRGB.
std::string ProfileOfNclx(const heif_color_profile_nclx& nclx) {
  if (nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
      nclx.color_primaries == heif_color_primaries_unspecified) {
    return {};
  }
  switch (nclx.transfer_characteristics) {
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_unspecified:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
      break;
    default:
      return {};
  }
  return SrgbCurveProfile({nclx.color_primary_red_x, nclx.color_primary_red_y,
                           nclx.color_primary_green_x, nclx.color_primary_green_y,
                           nclx.color_primary_blue_x, nclx.color_primary_blue_y,
                           nclx.color_primary_white_x, nclx.color_primary_white_y});
}

class THeifDecoder final : public TPictureDecoder {
 public:
  THeifDecoder(std::span<const std::uint8_t> data, TPictureKind kind)
      : context_(heif_context_alloc()) {
    facts_.kind = kind;
    if (!context_) throw EPicture("out of memory");
    heif_context_set_maximum_image_size_limit(context_.get(), kMaxPictureSide);
    // The binder decodes several pictures at once already.
    heif_context_set_max_decoding_threads(context_.get(), 1);
    Check(heif_context_read_from_memory_without_copy(context_.get(), data.data(), data.size(),
                                                     nullptr));
    CheckHeifDerivedImages(data);
    heif_image_handle* handle = nullptr;
    Check(heif_context_get_primary_image_handle(context_.get(), &handle));
    handle_.reset(handle);
    facts_.width = heif_image_handle_get_width(handle);
    facts_.height = heif_image_handle_get_height(handle);
    CheckPictureSize(facts_.width, facts_.height);
    ReadProfile();
    ReadExif();
  }

  TRgbView Decode(std::int32_t, std::int32_t, TPixelBuffer& buffer) override {
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    if (!options) throw EPicture("out of memory");
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle_.get()) != 0;
    heif_image* decoded = nullptr;
    Check(heif_decode_image(handle_.get(), &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()));
    const std::unique_ptr<heif_image, ImageRelease> image(decoded);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (plane == nullptr || width != facts_.width || height != facts_.height || stride <= 0) {
      throw EPicture("the HEIF image decodes to another size than it declares");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    const TRgbView view =
        alpha ? ReserveRgba(buffer, width, height) : buffer.Reserve(width, height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(view.Row(y), plane + static_cast<std::size_t>(stride) * y, rowBytes);
    }
    if (alpha) CompositeOnBlack(view, heif_image_handle_is_premultiplied_alpha(handle_.get()));
    return view;
  }

 private:
  void ReadProfile() {
    const heif_image_handle* handle = handle_.get();
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
      const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
      if (size > kMaxPictureMetadata) return;
      facts_.iccProfile.resize(size);
      if (heif_image_handle_get_raw_color_profile(handle, facts_.iccProfile.data()).code !=
          heif_error_Ok) {
        facts_.iccProfile.clear();
      }
    } else if (type == heif_color_profile_type_nclx) {
      heif_color_profile_nclx* nclx = nullptr;
      if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
        const std::unique_ptr<heif_color_profile_nclx, NclxFree> owned(nclx);
        facts_.iccProfile = ProfileOfNclx(*nclx);
      }
    }
  }

  // The date from the first Exif item; its payload starts with the offset of
  // the TIFF structure (4 bytes, big-endian).
  void ReadExif() {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle_.get(), "Exif", &id, 1) != 1) {
      return;
    }
    const std::size_t size = heif_image_handle_get_metadata_size(handle_.get(), id);
    if (size < 4 || size > kMaxPictureMetadata) return;
    std::vector<std::uint8_t> block(size);
    if (heif_image_handle_get_metadata(handle_.get(), id, block.data()).code != heif_error_Ok) {
      return;
    }
    const std::size_t offset = std::size_t{block[0]} << 24 | std::size_t{block[1]} << 16 |
                               std::size_t{block[2]} << 8 | block[3];
    if (offset > block.size() - 4) return;
    facts_.takenAt = picture_detail::ReadExifFacts(std::span(block).subspan(4 + offset)).takenAt;
  }

  std::unique_ptr<heif_context, ContextFree> context_;
  std::unique_ptr<const heif_image_handle, HandleRelease> handle_;
};

}  // namespace

std::unique_ptr<TPictureDecoder> OpenHeif(std::span<const std::uint8_t> data, TPictureKind kind) {
  return std::make_unique<THeifDecoder>(data, kind);
}

}  // namespace ssaver::picture_detail
