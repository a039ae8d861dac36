// A caption draws an entry's name decoded as every other place decodes it:
// bytes outside well-formed UTF-8 (an overlong "/" among them) are each a
// replacement character, never the character they would spell.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "toolkit/TextDrawing.h"

namespace ssaver {
namespace {

TEST(CaptionText, DrawsInvalidUtf8AsReplacementCharacters) {
  const auto mask = [](const std::string& text) { return RenderTextMask(text, 24, 400); };
  const std::optional<TTextMask> overlong = mask(
      "a\xC0\xAF"
      "b");
  if (!overlong) GTEST_SKIP() << "no font to draw with";
  const std::optional<TTextMask> replaced = mask(
      "a\xEF\xBF\xBD\xEF\xBF\xBD"
      "b");
  const std::optional<TTextMask> slash = mask("a/b");
  ASSERT_TRUE(replaced && slash);
  EXPECT_EQ(overlong->Width, replaced->Width);
  EXPECT_EQ(overlong->Coverage, replaced->Coverage);
  EXPECT_NE(overlong->Coverage, slash->Coverage);
}

}  // namespace
}  // namespace ssaver
