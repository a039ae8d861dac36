#include "app/ShowPosition.h"

namespace ssaver {

TShowPosition::TShowPosition(std::int32_t count, bool shuffle, std::uint64_t seed)
    : deck_(count, shuffle, seed) {}

std::vector<std::int32_t> TShowPosition::Due(std::size_t monitors, bool each) {
  const std::int32_t count = deck_.Count();
  if (count == 0) return {};
  // Past the round's end: the rounds after it continue the show.
  while (index_ >= count) {
    index_ -= count;
    deck_.NextRound();
  }
  std::vector<std::int32_t> entries;
  for (std::size_t m = 0; m < monitors; ++m) {
    entries.push_back(deck_.Entry(index_ + (each ? static_cast<std::int64_t>(m) : 0)));
  }
  return entries;
}

void TShowPosition::Advance(std::size_t monitors, bool each) {
  if (deck_.Count() == 0) return;
  Due(0, false);  // index_ inside the round, so the sum below fits
  index_ += each ? static_cast<std::int32_t>(monitors) : 1;
}

void TShowPosition::MoveTo(std::int32_t index) {
  index_ = index >= 0 && index < deck_.Count() ? index : 0;
}

}  // namespace ssaver
