#include <gtest/gtest.h>

#include <string>

#include "platform/Locale.h"

namespace ssaver {
namespace {

TEST(LocaleTextEquals, BytesAndCase) {
  InitLocaleFromEnvironment();
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Photo1.jpg", "Photo1.jpg", true},
      {"Photo1.jpg", "photo1.jpg", false},
      {"", "", true},
      {"a", "", false},
      {std::string("a\0x", 3), std::string("a\0y", 3), false},
      {std::string("a\0x", 3), std::string("a\0x", 3), true},
      {std::string("a\0", 2), "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocaleTextEquals(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

// Keys let equal names be found by hashing: equal keys exactly where the
// comparison finds the texts equal, whatever the locale makes of them.
TEST(LocaleTextKey, EqualExactlyWhereTheTextsAre) {
  InitLocaleFromEnvironment();
  const std::string texts[] = {"",
                               "a",
                               "A",
                               "ab",
                               "a\xC2\xAD"
                               "b",  // a soft hyphen, ignorable in some collations
                               "Photo1.jpg",
                               "photo1.jpg",
                               "\xC3\xA9",   // e acute, composed
                               "e\xCC\x81",  // e and a combining acute accent
                               "\xFF",
                               "\xFE",
                               std::string("a\0", 2),
                               std::string("a\0x", 3),
                               std::string("a\0y", 3),
                               std::string("\0", 1)};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      EXPECT_EQ(LocaleTextKey(a) == LocaleTextKey(b), LocaleTextEquals(a, b))
          << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
    }
  }
}

}  // namespace
}  // namespace ssaver
