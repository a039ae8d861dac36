// The screen saver's command line: the settings' options taken out wherever
// they stand, and the run's policy chosen once, a settings error carried to
// where this run reports.
#include "app/ShowPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostWindowChoice.h"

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

// The window is chosen first, so a settings error is reported where the run
// reports: in a box standing alone, on standard error alone for a host, also
// for a host whose window cannot be followed.
TEST(ShowPolicy, ASettingsErrorIsCarriedToTheRunsReportRoute) {
  const std::string message = "--duration must be from 0.5 to 3600 seconds, not \"0\"";
  struct Case {
    std::vector<std::string> arguments;
    const char* host;
    std::optional<THostWindowId> window;
    bool box;
  };
  const Case cases[] = {
      {{"--duration", "0"}, nullptr, std::nullopt, true},
      {{"/s", "--duration=0"}, nullptr, std::nullopt, true},
#ifdef _WIN32
      {{"/p", "12", "--duration", "0"}, nullptr, 12, false},
      {{"/p", "x", "--duration", "0"}, nullptr, std::nullopt, false},
#else
      {{"--root", "--duration", "0"}, "0x600008", 0x600008, false},
      {{"--duration", "0", "--window-id", "5"}, nullptr, 5, false},
      {{"--duration", "0", "--window-id", "x"}, nullptr, std::nullopt, false},
      {{"--duration", "0"}, "not a window", std::nullopt, false},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const TShowPolicy policy = ChooseShowPolicy(c.arguments, c.host);
    ASSERT_TRUE(policy.SettingsError.has_value());
    EXPECT_EQ(policy.SettingsError->Message(), message);
    EXPECT_EQ(policy.Run.HostWindow, c.window);
    EXPECT_EQ(policy.Run.ReportsInBox, c.box);
  }
  // A window that cannot be followed, with good settings, is the host's error.
#ifdef _WIN32
  EXPECT_THROW(ChooseShowPolicy({"/p", "x"}, nullptr), EHostWindowError);
#else
  EXPECT_THROW(ChooseShowPolicy({"--duration", "2"}, "x"), EHostWindowError);
#endif
  EXPECT_FALSE(ChooseShowPolicy({"--duration", "2"}, nullptr).SettingsError.has_value());
}

}  // namespace
}  // namespace ssaver
