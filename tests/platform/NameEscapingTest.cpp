#include "platform/NameEscaping.h"

#include <gtest/gtest.h>

#include <string>

namespace ssaver {
namespace {

TEST(EscapeName, ShowsPrintableUtf8AndEscapesTheRest) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"a.jpg", "a.jpg"},
      {"", ""},
      {"two words.jpg", "two words.jpg"},
      {"\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.jpg"},  // été
      {"\xF0\x9F\x8C\x85.jpg", "\xF0\x9F\x8C\x85.jpg"},    // four-byte sequence
      {"line\nbreak", "line\\x0Abreak"},
      {"cr\r", "cr\\x0D"},
      {"\x1B[2J", "\\x1B[2J"},  // terminal command
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7F", "del\\x7F"},
      {"c1\xC2\x9B", "c1\\xC2\\x9B"},              // CSI as UTF-8
      {"latin1 \xE9t\xE9", "latin1 \\xE9t\\xE9"},  // not UTF-8
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
      {"cut \xE2\x82", "cut \\xE2\\x82"},
      {"back\\slash", "back\\\\slash"},
      // Bidirectional controls reorder what follows them on the screen.
      {"gpj.\xE2\x80\xAE"
       "exe",
       "gpj.\\xE2\\x80\\xAEexe"},  // U+202E
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
      {"\xE2\x80\x8F\xD8\x9C", "\\xE2\\x80\\x8F\\xD8\\x9C"},  // U+200F, U+061C
      {"para\xE2\x80\xA9graph", "para\\xE2\\x80\\xA9graph"},  // U+2029 breaks a line
      {"dash \xE2\x80\x93", "dash \xE2\x80\x93"},             // U+2013 is shown
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeName(c.name), c.shown) << c.shown;
}

// Messages and paths: escaped alike, but a Windows path keeps its separators.
TEST(EscapeText, KeepsBackslashesAndEscapesTheRest) {
  EXPECT_EQ(EscapeText("Z:\\photos\\a.scr"), "Z:\\photos\\a.scr");
  EXPECT_EQ(EscapeText("cannot reach q/x\ny: denied"), "cannot reach q/x\\x0Ay: denied");
  EXPECT_EQ(EscapeText("gpj.\xE2\x80\xAE"
                       "exe"),
            "gpj.\\xE2\\x80\\xAEexe");
}

}  // namespace
}  // namespace ssaver
