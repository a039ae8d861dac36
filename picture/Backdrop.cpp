/*
 * Resamples twice, down into `small` and up into `out`, with the blur run in place between the
 * two.
 */
#include "picture/Backdrop.h"

#include <algorithm>

#include "picture/BackdropBlur.h"
#include "picture/Resample.h"

namespace ssaver {

TRgbView BlurredBackdrop(const TRgbView& picture, TSize box, TPixelBuffer& out,
                         TPixelBuffer& small) {
  box.Width = std::max(box.Width, 1);
  box.Height = std::max(box.Height, 1);
  const TCrop crop = CoverCrop({picture.Width, picture.Height}, box);
  TRgbView part = picture;
  // Stride stays the whole picture's, so the crop is only a view and no pixels are copied.
  part.Data = picture.Row(crop.Top) + static_cast<std::size_t>(crop.Left) * 3;
  part.Width = crop.Size.Width;
  part.Height = crop.Size.Height;
  // A 1920x1080 box is blurred at 80x45.
  const TSize smallSize = BackdropSmallSize(box);
  const TRgbView tiny = small.Reserve(smallSize.Width, smallSize.Height);
  ResampleBilinear(part, tiny);
  BlurAndDarken(tiny);
  const TRgbView backdrop = out.Reserve(box.Width, box.Height);
  ResampleBilinear(tiny, backdrop);
  return backdrop;
}

}  // namespace ssaver
