// The canvases of a HEIF file's derived images (a grid of tiles, an overlay),
// read from the file's own item boxes. A decoder allocates such a canvas at
// the size the item's data declares, which nothing ties to the size the
// image's properties give; so every canvas is checked against the picture
// limits before anything is decoded. Internal to picture/.
#pragma once

#include <cstdint>
#include <span>

namespace ssaver::picture_detail {

// Throws EPicture when a grid or overlay item of the HEIF file in data
// declares a canvas beyond the picture limits. Structure it cannot follow is
// left to the decoder, which refuses it on its own.
void CheckHeifDerivedImages(std::span<const std::uint8_t> data);

}  // namespace ssaver::picture_detail
