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

}  // namespace
}  // namespace ssaver
