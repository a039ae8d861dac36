// A show's front written in one step: the base's image without its record
// or archive, then the record of the base's settings with the new ones over
// them — what bind and then settings write; a damaged record dropped, as
// bind drops it; settings that cannot stand refused.
#include "archive/ShowFront.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/ArchiveWriter.h"
#include "archive/ShowSettingsRecord.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

using testing::ScratchFolder;

const std::string kImage =
    "\x7f"
    "ELF stand-in image";

std::string RecordOf(const TShowSettings& settings) {
  const std::vector<std::uint8_t> record = EncodeSettingsRecord(settings);
  return {record.begin(), record.end()};
}

std::string Front(const std::string& base, const TShowSettings& settings) {
  TMemoryStream out;
  WriteShowFront(out, base, settings);
  return {reinterpret_cast<const char*>(std::as_const(out).Memory()),
          static_cast<std::size_t>(out.Size())};
}

// An archive of one entry, as a bound show carries it.
std::string Archive() {
  TMemoryStream out;
  TArchiveWriter writer(out);
  writer.AddEntry("a.jpg", std::as_bytes(std::span<const char>("abc", 3)), false, false, "");
  writer.Finish();
  return {reinterpret_cast<const char*>(std::as_const(out).Memory()),
          static_cast<std::size_t>(out.Size())};
}

TEST(ShowFront, TheBasesImageThenTheMergedRecord) {
  ScratchFolder folder;
  TShowSettings carried;
  carried.DurationMs = 5000;
  carried.Caption = TCaption::Name;
  TShowSettings chosen;
  chosen.Caption = TCaption::Both;
  chosen.FadeMs = 500;  // at most half the default duration
  TShowSettings merged = carried.Over(chosen);
  std::string damaged = RecordOf(carried);
  damaged[31] ^= 0x40;  // its check sum
  const struct {
    const char* name;
    std::string base;
    TShowSettings settings;
    std::string front;
  } cases[] = {
      {"plain, nothing set", kImage, {}, kImage},
      {"plain", kImage, chosen, kImage + RecordOf(chosen)},
      {"with a record", kImage + RecordOf(carried), chosen, kImage + RecordOf(merged)},
      {"with a record, nothing set", kImage + RecordOf(carried), {}, kImage + RecordOf(carried)},
      {"a bound show", kImage + RecordOf(carried) + Archive(), chosen, kImage + RecordOf(merged)},
      {"a damaged record", kImage + damaged, chosen, kImage + RecordOf(chosen)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Front(folder.Write("base", c.base), c.settings), c.front);
  }
}

TEST(ShowFront, SettingsThatCannotStandAreRefused) {
  ScratchFolder folder;
  TShowSettings carried;
  carried.DurationMs = 1000;
  TShowSettings chosen;
  chosen.FadeMs = 800;  // more than half the carried duration
  const std::string base = folder.Write("base", kImage + RecordOf(carried));
  EXPECT_THROW(Front(base, chosen), ESettingsError);
  EXPECT_THROW(Front(folder.File("missing"), {}), Exception);
}

}  // namespace
}  // namespace ssaver
