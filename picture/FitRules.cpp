// The sizes of fitting and covering and the DCT scales a JPEG picture is
// decoded at for them, apart from any decoder: the browser's page places and
// decodes pictures by the same rules.
#include <algorithm>

#include "picture/Fit.h"

namespace ssaver {

int DctEighthsFor(TSize picture, TSize target) noexcept {
  for (int n = 1; n < 8; ++n) {
    if (ScaledSide(picture.Width, n) >= target.Width &&
        ScaledSide(picture.Height, n) >= target.Height) {
      return n;
    }
  }
  return 8;
}

TSize FitSize(TSize picture, TSize box) noexcept {
  box.Width = std::max(box.Width, 1);
  box.Height = std::max(box.Height, 1);
  if (picture.Width <= box.Width && picture.Height <= box.Height) return picture;
  const std::int64_t w = picture.Width, h = picture.Height;
  // Compare box.Width / w with box.Height / h without rounding.
  if (box.Width * h <= box.Height * w) {
    const std::int64_t height = (box.Width * h * 2 + w) / (2 * w);
    return {box.Width, static_cast<std::int32_t>(std::max<std::int64_t>(height, 1))};
  }
  const std::int64_t width = (box.Height * w * 2 + h) / (2 * h);
  return {static_cast<std::int32_t>(std::max<std::int64_t>(width, 1)), box.Height};
}

TCrop CoverCrop(TSize picture, TSize box) noexcept {
  box.Width = std::max(box.Width, 1);
  box.Height = std::max(box.Height, 1);
  const std::int64_t w = std::max(picture.Width, 1), h = std::max(picture.Height, 1);
  TCrop crop{0, 0, {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)}};
  if (w * box.Height > h * box.Width) {
    crop.Size.Width = static_cast<std::int32_t>(
        std::clamp<std::int64_t>((h * box.Width * 2 + box.Height) / (2 * box.Height), 1, w));
  } else {
    crop.Size.Height = static_cast<std::int32_t>(
        std::clamp<std::int64_t>((w * box.Height * 2 + box.Width) / (2 * box.Width), 1, h));
  }
  crop.Left = static_cast<std::int32_t>((w - crop.Size.Width) / 2);
  crop.Top = static_cast<std::int32_t>((h - crop.Size.Height) / 2);
  return crop;
}

int CoveringDctEighths(TSize picture, TSize box) noexcept {
  box.Width = std::max(box.Width, 1);
  box.Height = std::max(box.Height, 1);
  const TCrop crop = CoverCrop(picture, box);
  // The smallest DCT scale at which the crop still covers the box.
  const TSize wanted{
      static_cast<std::int32_t>(std::min<std::int64_t>(
          (std::int64_t{box.Width} * picture.Width + crop.Size.Width - 1) / crop.Size.Width,
          picture.Width)),
      static_cast<std::int32_t>(std::min<std::int64_t>(
          (std::int64_t{box.Height} * picture.Height + crop.Size.Height - 1) / crop.Size.Height,
          picture.Height))};
  return DctEighthsFor(picture, wanted);
}

}  // namespace ssaver
