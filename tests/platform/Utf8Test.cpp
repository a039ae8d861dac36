#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/NameEscaping.h"

namespace ssaver {
namespace {

// Each byte outside a well-formed sequence is one U+FFFD, and exactly the
// bytes a name's escaping writes as \xHH.
TEST(DecodeUtf8, TakesWellFormedSequencesAndReplacesEveryOtherByte) {
  constexpr char32_t R = kReplacementCharacter;
  const struct {
    std::string text;
    std::u32string decoded;
    std::string escaped;
  } cases[] = {
      {"a/b", U"a/b", "a/b"},
      {"\xC3\xA9", U"\u00E9", "\xC3\xA9"},
      {"\xE2\x82\xAC", U"\u20AC", "\xE2\x82\xAC"},
      {"\xF0\x9F\x8C\x85", U"\U0001F305", "\xF0\x9F\x8C\x85"},
      {"\xC0\xAF", {R, R}, "\\xC0\\xAF"},                          // overlong "/"
      {"\xE0\x80\xAF", {R, R, R}, "\\xE0\\x80\\xAF"},              // overlong "/"
      {"\xF0\x80\x80\xAF", {R, R, R, R}, "\\xF0\\x80\\x80\\xAF"},  // overlong "/"
      {"\xC1\xBF", {R, R}, "\\xC1\\xBF"},                          // overlong DEL
      {"\xED\xA0\x80", {R, R, R}, "\\xED\\xA0\\x80"},              // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}, "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}, "\\xF8\\x88\\x80\\x80\\x80"},
      {"\xE2\x82x", {R, R, U'x'}, "\\xE2\\x82x"},  // cut, then a character
      {"\x80x\xBF", {R, U'x', R}, "\\x80x\\xBF"},  // stray continuation bytes
      {"\xE9t\xE9", {R, U't', R}, "\\xE9t\\xE9"},  // Latin-1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(DecodeUtf8(c.text), c.decoded);
    EXPECT_EQ(EscapeName(c.text), c.escaped);
  }
}

}  // namespace
}  // namespace ssaver
