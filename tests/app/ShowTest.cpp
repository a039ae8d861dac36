// The show's policy, order, monitors, timing and fade, at form level: the
// frames a paint would hand to the window are read back.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/MainFrm.h"
#include "app/PictureDeck.h"
#include "app/ShowPolicy.h"
#include "archive/ArchiveWriter.h"
#include "tests/support/Files.h"
#include "tests/toolkit/JpegSamples.h"
#include "tests/toolkit/TestCanvas.h"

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

// A show of flat-coloured pictures bound to a scratch file.
struct Colour {
  std::uint8_t r, g, b;
};

class ShowTest : public ::testing::Test {
 protected:
  void Start(const std::vector<Colour>& colours, int width = 40, int height = 30) {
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
    const std::string path =
        folder_.Write("show", std::string(reinterpret_cast<const char*>(out.Memory()),
                                          static_cast<std::size_t>(out.Size())));
    form_.Extractor = std::make_unique<TExtractFromEXE>();
    form_.Extractor->ExeFileName = path;
    form_.Extractor->LoadCatalogue();
    form_.Picture = std::make_unique<TJPEGImage>();
  }

  // The frame's pixel at (x, y), red channel only (the pictures differ in it).
  int RedAt(std::int32_t x, std::int32_t y) const {
    const TRgbView& view = form_.ShownFrame().View();
    return view.Row(y)[static_cast<std::size_t>(x) * 3];
  }

  testing::ScratchFolder folder_;
  TMainForm form_;
};

// Red values far apart survive JPEG's rounding.
const std::vector<Colour> kFour = {{40, 0, 0}, {100, 0, 0}, {160, 0, 0}, {220, 0, 0}};

bool Near(int value, int expected) {
  return value > expected - 8 && value < expected + 8;
}

TEST_F(ShowTest, EachMonitorShowsItsPictureCentredInItsOwnBounds) {
  Start(kFour);
  form_.SetSize(300, 100);
  form_.SetMonitors({{0, 0, 200, 100}, {200, 0, 100, 100}});
  for (const TMonitors monitors : {TMonitors::Same, TMonitors::Each}) {
    SCOPED_TRACE(MonitorsName(monitors));
    form_.Settings.Monitors = monitors;
    form_.PictureIndex = 0;
    form_.TimerTimer(form_);
    // 40x30 centred: at (80, 35) in the first, (230, 35) in the second.
    EXPECT_TRUE(Near(RedAt(100, 50), 40)) << RedAt(100, 50);
    EXPECT_TRUE(Near(RedAt(250, 50), monitors == TMonitors::Each ? 100 : 40)) << RedAt(250, 50);
    // Black around each, right up to the seam.
    EXPECT_EQ(RedAt(79, 50), 0);
    EXPECT_EQ(RedAt(199, 50), 0);
    EXPECT_EQ(RedAt(200, 50), 0);
    EXPECT_EQ(RedAt(229, 50), 0);
    form_.TimerTimer(form_);
    EXPECT_TRUE(Near(RedAt(100, 50), monitors == TMonitors::Each ? 160 : 100));
    EXPECT_TRUE(Near(RedAt(250, 50), monitors == TMonitors::Each ? 220 : 100));
    EXPECT_EQ(form_.PictureIndex, monitors == TMonitors::Each ? 4 : 2);
  }
}

TEST_F(ShowTest, FillAndBlurLeaveNoBlackAndBlurKeepsTheFittedPictureInTheMiddle) {
  Start({{200, 0, 0}}, 80, 30);
  form_.SetSize(120, 90);
  for (const TPlacement placement : {TPlacement::Fill, TPlacement::Blur}) {
    SCOPED_TRACE(PlacementName(placement));
    form_.Settings.Placement = placement;
    form_.PictureIndex = 0;
    form_.TimerTimer(form_);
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
  Start(kFour);
  form_.SetSize(60, 40);
  form_.Settings.DurationMs = 5000;
  EXPECT_EQ(form_.Timer.Interval(), 1000u);
  form_.TimerTimer(form_);
  EXPECT_EQ(form_.Timer.Interval(), 5000u);
}

TEST_F(ShowTest, AFadePaintsFramesBetweenTheOldPictureAndTheNew) {
  Start(kFour);
  form_.SetSize(60, 40);
  form_.Settings.DurationMs = 100000;
  form_.Settings.FadeMs = 50000;  // long enough to paint in its middle
  form_.TimerTimer(form_);
  EXPECT_FALSE(form_.Fading());  // the first picture comes without one
  form_.TimerTimer(form_);
  EXPECT_TRUE(form_.Fading());
  testing::TestCanvas canvas(60, 40);
  form_.AttachCanvas(&canvas);
  form_.FormPaint(form_);
  form_.AttachCanvas(nullptr);
  // At the start of a long fade the old picture still shows, not the new.
  EXPECT_TRUE(Near(canvas.At(30, 20)[0], 40)) << int{canvas.At(30, 20)[0]};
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
  Start({{120, 0, 0}}, 400, 300);
  form_.SetSize(800, 300);
  form_.SetMonitors({{0, 0, 400, 300}, {400, 0, 400, 300}});
  form_.Settings.Placement = TPlacement::Fill;
  form_.TimerTimer(form_);
  const TRgbView& view = form_.ShownFrame().View();
  std::vector<std::uint8_t> plain;
  for (std::int32_t y = 0; y < 300; ++y) plain.insert(plain.end(), view.Row(y), view.Row(y) + 2400);
  form_.Settings.Caption = TCaption::Name;
  form_.PictureIndex = 0;
  form_.TimerTimer(form_);
  int changed = 0;
  for (std::int32_t y = 0; y < 300; ++y) {
    for (std::int32_t x = 0; x < 800; ++x) {
      const bool differs = std::memcmp(view.Row(y) + x * 3, &plain[(y * 800 + x) * 3], 3) != 0;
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
