/*
 * Pins RandomizeBuffer to known bytes and checks that the state it returns can start the next
 * call, and that TimeSeed moves on. Buffers are compared as vectors of int.
 */
#include "protection/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ssaver {
namespace {

std::vector<int> Randomized(std::uint32_t state, std::string bytes) {
  RandomizeBuffer(state, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return std::vector<int>(bytes.begin(), bytes.end());
}

std::vector<int> Bytes(std::initializer_list<int> values) {
  std::vector<int> out;
  // The signed char step makes 0xDC count as -36, the value a char holding that byte widens to
  // where char is signed.
  for (int v : values) out.push_back(static_cast<signed char>(v));
  return out;
}

TEST(RandomizeBuffer, KnownAnswers) {
  EXPECT_EQ(Randomized(0, std::string(8, '\0')),
            Bytes({0x00, 0x08, 0xDC, 0x33, 0x45, 0xAB, 0x51, 0x29}));
  EXPECT_EQ(Randomized(0, "abc"), Bytes({0x0B, 0x6F, 0xB9}));
}

TEST(RandomizeBuffer, NothingToDoGivesTheStateBack) {
  char byte = 'q';
  EXPECT_EQ(RandomizeBuffer(1234, &byte, 0), 1234u);
  EXPECT_EQ(RandomizeBuffer(1234, &byte, -3), 1234u);
  EXPECT_EQ(RandomizeBuffer(1234, nullptr, 8), 1234u);
  EXPECT_EQ(byte, 'q');
}

TEST(RandomizeBuffer, StateCarriesOverAndOutputIsRepeatable) {
  std::string whole(16, 'z'), first(8, 'z'), second(8, 'z');
  const std::uint32_t end = RandomizeBuffer(77, whole.data(), 16);
  const std::uint32_t middle = RandomizeBuffer(77, first.data(), 8);
  // Two calls of 8 bytes must equal one of 16, in bytes and in final state, provided the second
  // starts from the first's result.
  EXPECT_EQ(RandomizeBuffer(middle, second.data(), 8), end);
  EXPECT_EQ(first + second, whole);
}

TEST(TimeSeed, MovesBetweenCalls) {
  const std::uint32_t first = TimeSeed();
  bool moved = false;
  for (int i = 0; i < 100 && !moved; ++i) moved = TimeSeed() != first;
  EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace ssaver
