/*
 * Runs ParseNumber over tables of texts, bounds and expected results, an empty optional meaning
 * the text is refused. Plain decimal comes first, then TNumberBase::Prefixed, where the text's own
 * prefix picks the base.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ssaver {
namespace {

TEST(ParseNumber, TheWholeTextInRangeOrNothing) {
  using Signed = std::optional<std::int64_t>;
  const struct {
    const char* text;
    // Both bounds are inclusive: with 1 to 100, "100" parses and "101" gives nothing.
    std::int64_t low, high;
    Signed value;
  } cases[] = {
      {"90", 1, 100, 90},
      {"1", 1, 100, 1},
      {"100", 1, 100, 100},
      {"0", 1, 100, std::nullopt},
      {"101", 1, 100, std::nullopt},
      {"-1", INT32_MIN, INT32_MAX, -1},
      {"2147483647", INT32_MIN, INT32_MAX, INT32_MAX},
      {"2147483648", INT32_MIN, INT32_MAX, std::nullopt},
      {"99999999999999999999", INT64_MIN, INT64_MAX, std::nullopt},  // too large for the type
      // Only digits: no blanks, no "+", nothing after them, not empty.
      {"", 0, 100, std::nullopt},
      {" 5", 0, 100, std::nullopt},
      {"5 ", 0, 100, std::nullopt},
      {"+5", 0, 100, std::nullopt},
      {"5x", 0, 100, std::nullopt},
      {"-", INT32_MIN, INT32_MAX, std::nullopt},
      {"0x10", 0, 100, std::nullopt},  // prefixes only when asked for
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumber<std::int64_t>(c.text, c.low, c.high), c.value);
  }
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(ParseNumber<std::uint64_t>("18446744073709551615", 0, kMost), kMost);
  // A sign must not wrap: -1 turned into kMost would pass this range unnoticed.
  EXPECT_EQ(ParseNumber<std::uint64_t>("-1", 0, kMost), std::nullopt);
}

TEST(ParseNumber, PrefixedTakesHexOctalAndDecimal) {
  const struct {
    const char* text;
    // A leading 0 means octal, so "017" is 8 + 7 = 15 and "08" is refused, 8 being no octal digit.
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0x600008", 0x600008},
      {"0X1a", 0x1a},
      {"4194305", 4194305},
      {"017", 15},
      {"0", 0},
      {"00", 0},
      {"0x", std::nullopt},
      {"0x-5", std::nullopt},
      {"08", std::nullopt},
      {"-5", std::nullopt},
      {"0xg", std::nullopt},
      {"0x1FFFFFFFF", std::nullopt},  // past the range asked for
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The bound is narrower than the type, so "0x1FFFFFFFF" fits 64 bits and only the range check
    // refuses it.
    EXPECT_EQ(ParseNumber<std::uint64_t>(c.text, 0, 0xFFFFFFFF, TNumberBase::Prefixed), c.value);
  }
}

}  // namespace
}  // namespace ssaver
