#include "archive/ShowSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "archive/Pelican.h"
#include "archive/ShowSettingsRecord.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;

std::string Joined(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) out += "[" + a + "]";
  return out;
}

TEST(SettingsOptions, AreTakenOutWhereverTheyStandAndTheRestKeepsItsOrder) {
  std::vector<std::string> arguments = {"--duration",  "2.5",  "/s",
                                        "--fade=0.75", "x",    "--shuffle",
                                        "--placement", "blur", "--caption=both",
                                        "--monitors",  "each", "--no-shuffle"};
  const TShowSettings settings = TakeSettingsOptions(arguments);
  EXPECT_EQ(Joined(arguments), "[/s][x]");
  EXPECT_EQ(settings.DurationMs, 2500u);
  EXPECT_EQ(settings.FadeMs, 750u);
  EXPECT_EQ(settings.Placement, TPlacement::Blur);
  EXPECT_EQ(settings.Shuffle, false);  // the last one wins
  EXPECT_EQ(settings.Caption, TCaption::Both);
  EXPECT_EQ(settings.Monitors, TMonitors::Each);
}

TEST(SettingsOptions, BadValuesAreRefusedNamingTheOptionAndWhatItAllows) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--duration", "0"}, "--duration must be from 0.5 to 3600 seconds, not \"0\""},
      {{"--duration=3600.001"}, "--duration must be from 0.5 to 3600 seconds, not \"3600.001\""},
      {{"--duration", "-1"}, "--duration must be from 0.5 to 3600 seconds, not \"-1\""},
      {{"--duration", "1e3"}, "--duration must be from 0.5 to 3600 seconds, not \"1e3\""},
      {{"--duration", "1,5"}, "--duration must be from 0.5 to 3600 seconds, not \"1,5\""},
      {{"--duration", "."}, "--duration must be from 0.5 to 3600 seconds, not \".\""},
      {{"--duration="}, "--duration must be from 0.5 to 3600 seconds, not \"\""},
      {{"--duration", "99999999999999999999"},
       "--duration must be from 0.5 to 3600 seconds, not \"99999999999999999999\""},
      {{"--fade", "inf"}, "--fade must be from 0 seconds to half the duration, not \"inf\""},
      {{"--placement", "wide"}, "--placement must be natural, fit, fill or blur, not \"wide\""},
      {{"--caption", "Name"}, "--caption must be none, name, date or both, not \"Name\""},
      {{"--monitors", "all"}, "--monitors must be same or each, not \"all\""},
      {{"/s", "--fade"}, "--fade needs a value"},
  };
  for (const auto& [arguments, message] : cases) {
    std::vector<std::string> copy = arguments;
    try {
      TakeSettingsOptions(copy);
      ADD_FAILURE() << Joined(arguments) << " was accepted";
    } catch (const ESettingsError& error) {
      EXPECT_EQ(error.Message(), message) << Joined(arguments);
    }
  }
}

TEST(SettingsOptions, SecondsAreReadToTheMillisecondWithoutTheLocale) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"1", 1000}, {"0.5", 500}, {"2.", 2000}, {".25", 250}, {"1.0005", 1001}, {"3600", 3600000},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(ParseSeconds(text), ms) << text;
  EXPECT_EQ(SecondsText(1500), "1.5");
  EXPECT_EQ(SecondsText(1000), "1");
  EXPECT_EQ(SecondsText(1), "0.001");
}

// Where each setting comes from: defaults < the show's record < the command line.
TEST(SettingsSources, LaterSourcesOverrideOnlyWhatTheySet) {
  TShowSettings record;
  record.DurationMs = 5000;
  record.FadeMs = 1000;
  record.Caption = TCaption::Date;
  TShowSettings commandLine;
  commandLine.DurationMs = 3000;
  commandLine.Shuffle = true;
  struct Case {
    const char* name;
    TShowSettings record, commandLine;
    TPlacement defaultPlacement;
    TResolvedSettings expected;
  };
  const Case cases[] = {
      {"nothing anywhere", {}, {}, TPlacement::Natural, {1000, 0, TPlacement::Natural}},
      {"nothing, in a host", {}, {}, TPlacement::Fit, {1000, 0, TPlacement::Fit}},
      {"record only",
       record,
       {},
       TPlacement::Natural,
       {5000, 1000, TPlacement::Natural, false, TCaption::Date}},
      {"command line over record",
       record,
       commandLine,
       TPlacement::Fit,
       {3000, 1000, TPlacement::Fit, true, TCaption::Date}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TResolvedSettings got = ResolveSettings(c.record.Over(c.commandLine), c.defaultPlacement);
    EXPECT_EQ(got.DurationMs, c.expected.DurationMs);
    EXPECT_EQ(got.FadeMs, c.expected.FadeMs);
    EXPECT_EQ(got.Placement, c.expected.Placement);
    EXPECT_EQ(got.Shuffle, c.expected.Shuffle);
    EXPECT_EQ(got.Caption, c.expected.Caption);
    EXPECT_EQ(got.Monitors, c.expected.Monitors);
  }
}

TEST(SettingsSources, AFadeLongerThanHalfTheMergedDurationIsRefused) {
  TShowSettings record;
  record.FadeMs = 1000;
  TShowSettings commandLine;
  commandLine.DurationMs = 1999;
  try {
    ResolveSettings(record.Over(commandLine), TPlacement::Natural);
    ADD_FAILURE() << "accepted";
  } catch (const ESettingsError& error) {
    EXPECT_EQ(error.Message(),
              "--fade must be from 0 to 0.999 seconds (half the duration of 1.999), not 1");
  }
  commandLine.DurationMs = 2000;
  EXPECT_EQ(ResolveSettings(record.Over(commandLine), TPlacement::Natural).FadeMs, 1000u);
}

TEST(SettingsRecord, RoundTripsEverySettingAndNothingSetIsNoRecord) {
  EXPECT_TRUE(EncodeSettingsRecord({}).empty());
  std::vector<TShowSettings> cases(3);
  cases[0].DurationMs = 3600000;
  cases[1] = {500, 250, TPlacement::Blur, false, TCaption::Both, TMonitors::Each};
  cases[2].Shuffle = true;
  cases[2].Placement = TPlacement::Natural;
  for (const TShowSettings& settings : cases) {
    const std::vector<std::uint8_t> record = EncodeSettingsRecord(settings);
    ASSERT_EQ(record.size(), 32u);
    EXPECT_EQ(DecodeSettingsRecord(std::span<const std::uint8_t, 32>(record.data(), 32)), settings);
  }
}

TEST(SettingsRecord, DamageIsRefusedAndBytesWithoutTheMarkAreNoRecord) {
  TShowSettings settings;
  settings.Caption = TCaption::Name;
  const std::vector<std::uint8_t> good = EncodeSettingsRecord(settings);
  std::vector<std::uint8_t> unmarked = good;
  unmarked[0] ^= 1;
  EXPECT_EQ(DecodeSettingsRecord(std::span<const std::uint8_t, 32>(unmarked.data(), 32)),
            std::nullopt);
  // One byte broken in the version, the size, a value, the check sum.
  for (const std::size_t at : {std::size_t{8}, std::size_t{10}, std::size_t{15}, std::size_t{31}}) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x40;
    EXPECT_THROW(DecodeSettingsRecord(std::span<const std::uint8_t, 32>(bad.data(), 32)),
                 ESettingsError)
        << at;
  }
}

TEST(SettingsRecord, TheReaderFindsItAtTheEndOfTheImageWithOrWithoutAnArchive) {
  ScratchFolder folder;
  TShowSettings settings;
  settings.DurationMs = 7000;
  settings.Shuffle = true;
  const std::string image =
      "\x7f"
      "ELF stand-in image";
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "with an archive" : "without one");
    const std::string path = folder.File(archive ? "bound" : "plain");
    {
      TFileStream file(path, FileOpen::Create, FileShare::Exclusive);
      file.WriteBuffer(image.data(), static_cast<std::int64_t>(image.size()));
      WriteSettingsRecord(file, settings);
      if (archive) {
        TArchiveWriter writer(file);
        writer.AddEntry("a.jpg", std::as_bytes(std::span<const char>("abc", 3)), false, false, "");
        writer.Finish();
      }
    }
    TExtractFromEXE reader;
    reader.ExeFileName = path;
    EXPECT_EQ(reader.ReadSettings(), settings);
    EXPECT_EQ(reader.ExecutableSizeWithoutSettings(), static_cast<std::int64_t>(image.size()));
    if (archive) {
      reader.LoadCatalogue();
      EXPECT_EQ(reader.FileList().Count(), 1);
    }
  }
  TExtractFromEXE none;
  none.ExeFileName = folder.Write("none", image);
  EXPECT_TRUE(none.ReadSettings().Empty());
  EXPECT_EQ(none.ExecutableSizeWithoutSettings(), static_cast<std::int64_t>(image.size()));
}

}  // namespace
}  // namespace ssaver
