// The screen saver's command line: the settings' options taken out wherever
// they stand.
#include "app/ShowPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ssaver {
namespace {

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

// Words that only look like the settings' options stay for the run mode.
TEST(SettingsOptions, WordsThatAreNoSettingStay) {
  std::vector<std::string> arguments = {
      "--shuffle=yes", "--no-shuffle=1", "--durations", "5", "-duration", "--", "--no-fade"};
  const std::vector<std::string> before = arguments;
  EXPECT_TRUE(TakeSettingsOptions(arguments).Empty());
  EXPECT_EQ(arguments, before);
}

}  // namespace
}  // namespace ssaver
