/*
 * Deals entries in rounds that each hold every index once, making rounds only as positions reach
 * them. Rounds are kept, so a position gives the same entry until NextRound drops the front one
 * and position 0 becomes the next round's start.
 */
#include "app/PictureDeck.h"

#include <algorithm>
#include <numeric>

namespace ssaver {

TPictureDeck::TPictureDeck(std::int32_t count, bool shuffle, std::uint64_t seed)
    : count_(std::max(count, 0)), shuffle_(shuffle), random_(seed) {}

std::int32_t TPictureDeck::Entry(std::int64_t position) {
  if (count_ == 0 || position < 0) return -1;
  const auto round = static_cast<std::size_t>(position / count_);
  while (rounds_.size() <= round) {
    std::vector<std::int32_t> next(static_cast<std::size_t>(count_));
    std::iota(next.begin(), next.end(), 0);
    if (shuffle_) {
      std::shuffle(next.begin(), next.end(), random_);
      // Keeps an entry from showing twice running across two rounds: after a last entry of 2, the
      // order 2 0 1 becomes 0 2 1 or 1 0 2.
      if (count_ > 1 && next.front() == last_) {
        std::uniform_int_distribution<std::size_t> other(1, next.size() - 1);
        std::swap(next.front(), next[other(random_)]);
      }
    }
    last_ = next.back();
    rounds_.push_back(std::move(next));
  }
  return rounds_[round][static_cast<std::size_t>(position % count_)];
}

void TPictureDeck::NextRound() {
  if (count_ == 0) return;
  // Makes sure there is a front round to drop.
  Entry(0);
  rounds_.pop_front();
}

}  // namespace ssaver
