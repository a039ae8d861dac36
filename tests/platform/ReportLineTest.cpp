/*
 * Runs ReportText over a table of messages and checks which of them come back with a full stop
 * added.
 */
#include "platform/ReportLine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ssaver {
namespace {

// The last byte is compared with the full stop, 0x2E: 'r' (0x72) and '3' (0x33) are above it and
// gain one, while '!' (0x21), a space (0x20) and a full stop itself are not. An empty message
// stays empty.
TEST(ReportText, AppendsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"error", "error."},
      {"Stream read error", "Stream read error."},
      {"JPEG error #53", "JPEG error #53."},
      {"Incorrect password for the file entry.", "Incorrect password for the file entry."},
      {"Invalid signature in EXE file, cannot extract files from it!",
       "Invalid signature in EXE file, cannot extract files from it!"},
      {"ends with a dash -", "ends with a dash -"},     // '-' is 0x2D
      {"ends with a slash /", "ends with a slash /."},  // '/' is 0x2F
      {"trailing space ", "trailing space "},
      {"Cannot open file /tmp/\xC3\xA9", "Cannot open file /tmp/\xC3\xA9."},  // unsigned bytes
      {"Cannot open file /tmp/\x7F", "Cannot open file /tmp/\x7F."},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(ReportText(message), shown) << message;
  }
}

}  // namespace
}  // namespace ssaver
