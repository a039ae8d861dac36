// The show's policy, order, monitors, timing and fade, at form level: the
// frames a paint would hand to the window are read back.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/MainFrm.h"
#include "app/PictureDeck.h"
#include "app/ShowPolicy.h"
#include "app/ShowPosition.h"
#include "archive/ArchiveWriter.h"
#include "tests/support/Files.h"
#include "tests/toolkit/JpegSamples.h"
#include "tests/toolkit/TestSurface.h"

namespace ssaver {
namespace {

TEST(ShowPolicy, SettingsOptionsComeOutFirstAndTheRunModeRuleTakesTheRest) {
  struct Case {
    std::vector<std::string> arguments;
    const char* host;
    bool slideshow;
    bool hosted;
    std::optional<std::uint32_t> duration;
  };
  const Case cases[] = {
      {{}, nullptr, true, false, {}},
      {{"--duration", "5", "/s"}, nullptr, true, false, 5000},
      {{"/S", "--duration=5"}, nullptr, true, false, 5000},
      {{"--fade", "0.5"}, nullptr, true, false, {}},
      {{"--duration", "5", "/c"}, nullptr, false, false, 5000},
      {{"--duration", "5", "x", "/s"}, nullptr, false, false, 5000},
#ifdef _WIN32
      // The settings dialog's preview is the hosted run on Windows.
      {{"/p", "12", "--duration", "7"}, nullptr, true, true, 7000},
      {{"--shuffle", "/p:12"}, nullptr, true, true, {}},
#else
      {{"--root", "--duration", "7"}, "0x600008", true, true, 7000},
      {{"--window-id", "12", "--shuffle"}, nullptr, true, true, {}},
#endif
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const TShowPolicy policy = ChooseShowPolicy(c.arguments, c.host);
    EXPECT_EQ(policy.Slideshow, c.slideshow);
    EXPECT_EQ(policy.Run.HostWindow.has_value(), c.hosted);
    // A host owns input and screen; standing alone input ends the show.
    EXPECT_EQ(policy.Run.InputReachesForm, !c.hosted);
    EXPECT_EQ(policy.Run.ReportsInBox, !c.hosted);
    EXPECT_EQ(policy.DefaultPlacement(), c.hosted ? TPlacement::Fit : TPlacement::Natural);
    EXPECT_EQ(policy.CommandLine.DurationMs, c.duration);
  }
  // The command line alone already breaks the fade's bound.
  EXPECT_TRUE(ChooseShowPolicy({"--fade", "7", "--duration", "2"}, nullptr).SettingsError);
}

TEST(PictureDeck, AShuffledDeckHoldsEveryPictureOncePerRoundAndNeverOneTwiceInARow) {
  for (const std::int32_t count : {1, 2, 3, 7}) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
      TPictureDeck deck(count, true, seed);
      std::int32_t last = -1;
      for (int round = 0; round < 6; ++round) {
        std::set<std::int32_t> seen;
        for (std::int32_t i = 0; i < count; ++i) {
          const std::int32_t entry = deck.Entry(i);
          seen.insert(entry);
          if (count > 1) {
            EXPECT_NE(entry, last) << count << " seed " << seed;
          }
          last = entry;
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
        deck.NextRound();
      }
    }
  }
  TPictureDeck ordered(3, false, 1);
  EXPECT_EQ(ordered.Entry(0), 0);
  EXPECT_EQ(ordered.Entry(4), 1);  // into the next round
}

TEST(ShowPosition, FramesTakeOnePictureOrOnePerMonitorAcrossTheRoundsEnd) {
  TShowPosition same(3, false, 1);
  std::vector<std::vector<std::int32_t>> frames;
  for (int i = 0; i < 4; ++i) {
    frames.push_back(same.Due(2, false));
    same.Advance(2, false);
  }
  EXPECT_EQ(frames, (std::vector<std::vector<std::int32_t>>{{0, 0}, {1, 1}, {2, 2}, {0, 0}}));
  TShowPosition each(3, false, 1);
  frames.clear();
  for (int i = 0; i < 3; ++i) {
    frames.push_back(each.Due(2, true));
    each.Advance(2, true);
  }
  EXPECT_EQ(frames, (std::vector<std::vector<std::int32_t>>{{0, 1}, {2, 0}, {1, 2}}));
  EXPECT_EQ(TShowPosition(0, true, 1).Due(2, true), std::vector<std::int32_t>{});
}

TEST(ShowPosition, AnIndexOutsideTheRoundStartsAgainAtTheFirst) {
  TShowPosition position(2, false, 1);
  for (const std::int32_t index : {-1, 2, INT32_MAX, INT32_MIN}) {
    position.MoveTo(index);
    EXPECT_EQ(position.Due(1, false), std::vector<std::int32_t>{0}) << index;
  }
  position.MoveTo(1);
  EXPECT_EQ(position.Due(1, false), std::vector<std::int32_t>{1});
}

// A show of flat-coloured pictures bound to a scratch file.
struct Colour {
  std::uint8_t r, g, b;
};

class ShowTest : public ::testing::Test {
 protected:
  // The show started the way the program starts it, with the command line
  // arguments, on a window of width x height with the given monitors.
  void Start(const std::vector<Colour>& colours, const std::vector<std::string>& arguments,
             std::int32_t windowWidth, std::int32_t windowHeight, std::vector<TRect> monitors = {},
             int width = 40, int height = 30) {
    TMemoryStream out;
    const std::string image = "stand-in executable";
    out.WriteBuffer(image.data(), static_cast<std::int64_t>(image.size()));
    TArchiveWriter writer(out);
    int n = 0;
    for (const Colour& c : colours) {
      const std::string jpeg =
          samples::EncodeJpeg(samples::MakeFlatImage(width, height, c.r, c.g, c.b));
      writer.AddEntry("p" + std::to_string(n++) + ".jpg", std::as_bytes(std::span(jpeg)), false,
                      false, "");
    }
    writer.Finish();
    TShowPolicy policy = ChooseShowPolicy(arguments, nullptr);
    policy.ArchivePath =
        folder_.Write("show", std::string(reinterpret_cast<const char*>(out.Memory()),
                                          static_cast<std::size_t>(out.Size())));
    form_.emplace(std::move(policy));
    form_->SetSize(windowWidth, windowHeight);
    form_->SetMonitors(std::move(monitors));
    form_->DoCreate();
  }

  // One tick, its frame shown as soon as it is ready.
  void Tick() {
    form_->Timer().DoTimer();
    form_->AwaitPrepared();
  }

  // The frame's pixel at (x, y), red channel only (the pictures differ in it).
  int RedAt(std::int32_t x, std::int32_t y) const {
    const TRgbView& view = form_->ShownFrame().View();
    return view.Row(y)[static_cast<std::size_t>(x) * 3];
  }

  testing::ScratchFolder folder_;
  std::optional<TMainForm> form_;
};

// Red values far apart survive JPEG's rounding.
const std::vector<Colour> kFour = {{40, 0, 0}, {100, 0, 0}, {160, 0, 0}, {220, 0, 0}};

bool Near(int value, int expected) {
  return value > expected - 8 && value < expected + 8;
}

TEST_F(ShowTest, EachMonitorShowsItsPictureCentredInItsOwnBounds) {
  for (const TMonitors monitors : {TMonitors::Same, TMonitors::Each}) {
    SCOPED_TRACE(MonitorsName(monitors));
    Start(kFour, {"--monitors", MonitorsName(monitors)}, 300, 100,
          {{0, 0, 200, 100}, {200, 0, 100, 100}});
    Tick();
    // 40x30 centred: at (80, 35) in the first, (230, 35) in the second.
    EXPECT_TRUE(Near(RedAt(100, 50), 40)) << RedAt(100, 50);
    EXPECT_TRUE(Near(RedAt(250, 50), monitors == TMonitors::Each ? 100 : 40)) << RedAt(250, 50);
    // Black around each, right up to the seam.
    EXPECT_EQ(RedAt(79, 50), 0);
    EXPECT_EQ(RedAt(199, 50), 0);
    EXPECT_EQ(RedAt(200, 50), 0);
    EXPECT_EQ(RedAt(229, 50), 0);
    Tick();
    EXPECT_TRUE(Near(RedAt(100, 50), monitors == TMonitors::Each ? 160 : 100));
    EXPECT_TRUE(Near(RedAt(250, 50), monitors == TMonitors::Each ? 220 : 100));
    EXPECT_EQ(form_->Position()->Index(), monitors == TMonitors::Each ? 4 : 2);
  }
}

TEST_F(ShowTest, FillAndBlurLeaveNoBlackAndBlurKeepsTheFittedPictureInTheMiddle) {
  for (const TPlacement placement : {TPlacement::Fill, TPlacement::Blur}) {
    SCOPED_TRACE(PlacementName(placement));
    Start({{200, 0, 0}}, {"--placement", PlacementName(placement)}, 120, 90, {}, 80, 30);
    Tick();
    for (std::int32_t y = 0; y < 90; y += 5) {
      for (std::int32_t x = 0; x < 120; x += 5) ASSERT_GT(RedAt(x, y), 40) << x << "," << y;
    }
    if (placement == TPlacement::Blur) {
      // The picture at full strength in the middle, the darkened copy above it.
      EXPECT_TRUE(Near(RedAt(60, 45), 200));
      EXPECT_LT(RedAt(60, 5), 120);
    }
  }
}

TEST_F(ShowTest, TheFirstTickComesAfterOneSecondAndTheNextAfterTheDuration) {
  Start(kFour, {"--duration", "5"}, 60, 40);
  EXPECT_EQ(form_->Settings().DurationMs, 5000u);
  EXPECT_EQ(form_->Timer().Interval(), 1000u);
  Tick();
  EXPECT_EQ(form_->Timer().Interval(), 5000u);
}

TEST_F(ShowTest, AFadePaintsFramesBetweenTheOldPictureAndTheNew) {
  Start(kFour, {"--duration", "100", "--fade", "50"}, 60,
        40);  // long enough to paint in its middle
  Tick();
  EXPECT_FALSE(form_->Fading());  // the first picture comes without one
  Tick();
  EXPECT_TRUE(form_->Fading());
  testing::TestSurface surface(60, 40);
  form_->AttachSurface(&surface);
  form_->DoPaint();
  form_->AttachSurface(nullptr);
  // At the start of a long fade the old picture still shows, not the new.
  EXPECT_TRUE(Near(surface.At(30, 20)[0], 40)) << int{surface.At(30, 20)[0]};
}

TEST(Caption, NameWithoutExtensionDateOrBoth) {
  const std::tuple<TCaption, const char*, const char*, const char*> cases[] = {
      {TCaption::None, "beach.jpg", "2026-07-14", ""},
      {TCaption::Name, "beach.jpg", "2026-07-14", "beach"},
      {TCaption::Name, "a.b.jpg", "", "a.b"},
      {TCaption::Name, ".jpg", "", ".jpg"},
      {TCaption::Date, "beach.jpg", "", ""},
      {TCaption::Date, "beach.jpg", "2026-07-14", "2026-07-14"},
      {TCaption::Both, "beach", "2026-07-14", "beach  2026-07-14"},
      {TCaption::Both, "beach.jpg", "", "beach"},
  };
  for (const auto& [caption, name, date, expected] : cases) {
    EXPECT_EQ(CaptionText(caption, name, date), expected) << name << " " << date;
  }
}

TEST_F(ShowTest, ACaptionChangesOnlyTheBottomLeftCornerOfItsMonitor) {
  const std::vector<TRect> monitors = {{0, 0, 400, 300}, {400, 0, 400, 300}};
  Start({{120, 0, 0}}, {"--placement", "fill"}, 800, 300, monitors, 400, 300);
  Tick();
  const TRgbView& view = form_->ShownFrame().View();
  std::vector<std::uint8_t> plain;
  for (std::int32_t y = 0; y < 300; ++y) plain.insert(plain.end(), view.Row(y), view.Row(y) + 2400);
  Start({{120, 0, 0}}, {"--placement", "fill", "--caption", "name"}, 800, 300, monitors, 400, 300);
  Tick();
  const TRgbView& captioned = form_->ShownFrame().View();
  int changed = 0;
  for (std::int32_t y = 0; y < 300; ++y) {
    for (std::int32_t x = 0; x < 800; ++x) {
      const bool differs = std::memcmp(captioned.Row(y) + x * 3, &plain[(y * 800 + x) * 3], 3) != 0;
      if (!differs) continue;
      ++changed;
      // Each monitor's own bottom-left corner: left third, bottom quarter.
      const std::int32_t inMonitor = x % 400;
      ASSERT_TRUE(inMonitor < 140 && y > 225) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 50);  // the text is there, on both monitors
}

}  // namespace
}  // namespace ssaver
