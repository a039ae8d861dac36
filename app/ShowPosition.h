// TShowPosition: where the show stands in its order (TPictureDeck) and so
// which entries the next frame shows. Each monitor shows the picture due
// (Same) or consecutive pictures in order (Each); a frame shown moves the
// position past its pictures, across the round's end into the next round.
// Pure: it knows no window, no archive and no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/PictureDeck.h"

namespace ssaver {

class TShowPosition {
 public:
  TShowPosition(std::int32_t count, bool shuffle, std::uint64_t seed);

  std::int32_t Count() const noexcept { return deck_.Count(); }
  // The place of the next frame's first picture in the round under way.
  std::int32_t Index() const noexcept { return index_; }

  // The catalogue indexes of the next frame, one per monitor (empty when
  // there are no pictures).
  std::vector<std::int32_t> Due(std::size_t monitors, bool each);
  // The next frame was shown (or skipped): the one after it is due.
  void Advance(std::size_t monitors, bool each);
  // The next frame starts at index of the round under way; one outside the
  // round starts it again at its first picture.
  void MoveTo(std::int32_t index);

 private:
  TPictureDeck deck_;
  std::int32_t index_ = 0;  // may lie past the round's end until Due
};

}  // namespace ssaver
