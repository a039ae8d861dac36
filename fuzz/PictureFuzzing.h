// What every picture-format fuzz target does with its bytes: open them as a
// picture of its format (others are left to their own target), decode them
// whole and fitted into small boxes, upright and in sRGB. A refusal must be
// EPicture; an accepted picture must come out at the size its facts promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "picture/Fit.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"

namespace ssaver::fuzzing {

inline void FuzzPicture(TPictureKind kind, const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (RecognisePicture(bytes) != kind) return;
  for (const std::optional<TSize> box : {std::optional<TSize>{}, std::optional<TSize>{{16, 12}}}) {
    try {
      const auto decoder = OpenPicture(bytes);
      const TPictureFacts& facts = decoder->Facts();
      if (facts.width <= 0 || facts.height <= 0 ||
          static_cast<std::int64_t>(facts.width) * facts.height > kMaxPicturePixels) {
        __builtin_trap();
      }
      TPixelBuffer out, scratch;
      const TRgbView pixels = DecodeUpright(*decoder, box, out, scratch);
      TSize upright{facts.width, facts.height};
      if (SwapsAxes(facts.orientation)) upright = {facts.height, facts.width};
      const TSize expected = box ? FitSize(upright, *box) : upright;
      if (pixels.Width != expected.Width || pixels.Height != expected.Height) __builtin_trap();
    } catch (const EPicture&) {
    }
  }
}

}  // namespace ssaver::fuzzing
