// The order of the show: rounds of every picture once, in catalogue order
// or shuffled anew for each round. A shuffled round never begins with the
// picture the round before ended with, so no picture shows twice in a row.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace ssaver {

class TPictureDeck {
 public:
  // count pictures, in catalogue order or shuffled by a generator seeded
  // with seed.
  TPictureDeck(std::int32_t count, bool shuffle, std::uint64_t seed);

  std::int32_t Count() const noexcept { return count_; }
  // The catalogue index of the picture at position (0 <= position) of the
  // round under way; positions past its end fall in the rounds after it,
  // which are dealt as far as needed. -1 when there are no pictures.
  std::int32_t Entry(std::int64_t position);
  // Done with the round under way: the next one is under way.
  void NextRound();

 private:
  std::int32_t count_;
  bool shuffle_;
  std::mt19937_64 random_;
  std::deque<std::vector<std::int32_t>> rounds_;
  std::int32_t last_ = -1;  // the last one of the last round dealt
};

}  // namespace ssaver
