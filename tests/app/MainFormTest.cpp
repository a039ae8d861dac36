#include "app/MainFrm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <jerror.h>

#include "archive/ArchivePassword.h"
#include "archive/ArchiveWriter.h"
#include "archive/PLExcept.h"
#include "picture/jpeg/JpegError.h"
#include "platform/Format.h"
#include "tests/support/ArchiveLayout.h"
#include "tests/support/Files.h"
#include "tests/toolkit/JpegSamples.h"
#include "tests/toolkit/TestSurface.h"
#include "toolkit/Application.h"

namespace ssaver {
namespace {

namespace fs = std::filesystem;

TEST(RunMode, SlideshowOnlyWithNoArgumentOrOneOfTheThreeScreenSaverFlags) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, true},       {{"/s"}, true},          {{"/S"}, true},         {{"s"}, true},
      {{"S"}, true},    {{"-s"}, true},          {{"-S"}, true},         {{"/c"}, false},
      {{"/a"}, false},  {{"/p", "1234"}, false}, {{"/s", "x"}, false},   {{""}, false},
      {{"/s "}, false}, {{"--s"}, false},        {{"/\xC5\xBF"}, false},  // a letter that folds to
                                                                          // s only outside ASCII
  };
  for (const auto& [arguments, slideshow] : cases) {
    std::string shown;
    for (const auto& a : arguments) shown += "[" + a + "]";
    EXPECT_EQ(IsSlideshowMode(arguments), slideshow) << shown;
  }
}

// Records where the form asked the picture to be drawn.
class RecordingCanvas : public TCanvas {
 public:
  RecordingCanvas(std::int32_t width = 1024, std::int32_t height = 768)
      : width_(width), height_(height) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void DrawIn(const TRect&, std::int32_t X, std::int32_t Y, const TRgbPixels& pixels) override {
    if (!pixels.Empty()) draws.push_back({X, Y, pixels.Width});
  }
  struct Call {
    std::int32_t x, y, width;
  };
  std::vector<Call> draws;
  bool TextOut(std::int32_t, std::int32_t, const std::string&) override { return true; }

 protected:
  void CopyPixels(const TRgbPixels&, std::int32_t, std::int32_t) override {}

 private:
  std::int32_t width_, height_;
};

std::string Jpeg(int width, int height) {
  return samples::EncodeJpeg(samples::MakeTestImage(width, height));
}

void LoadPicture(TJPEGImage& picture, const std::string& jpeg) {
  TMemoryStream stream;
  stream.WriteBuffer(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
  stream.SetPosition(0);
  picture.LoadFromStream(stream);
}

TEST(DrawPlaced, CentresThePictureInItsMonitorWithTruncatingDivision) {
  struct Case {
    std::int32_t formWidth, formHeight, pictureWidth, pictureHeight, x, y;
  };
  const Case cases[] = {
      {1024, 768, 801, 600, 111, 84},  {1024, 768, 1027, 771, -1, -1},  // -3 / 2 is -1, not -2
      {1024, 768, 1024, 768, 0, 0},    {1024, 768, 1, 1, 511, 383},
      {800, 600, 1100, 30, -150, 285},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        FormatText("%dx%d in %dx%d", c.pictureWidth, c.pictureHeight, c.formWidth, c.formHeight));
    TJPEGImage picture;
    LoadPicture(picture, Jpeg(c.pictureWidth, c.pictureHeight));
    RecordingCanvas canvas(c.formWidth, c.formHeight);
    TFrameComposer::DrawPlaced(canvas, picture);
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_EQ(canvas.draws[0].x, c.x);
    EXPECT_EQ(canvas.draws[0].y, c.y);
  }
}

TEST(FormPaint, LeavesTheWindowBlackWithoutAPicture) {
  TMainForm form;
  form.SetSize(1024, 768);
  testing::TestSurface surface(1024, 768);
  form.AttachSurface(&surface);
  form.DoPaint();  // not started
  form.AttachSurface(nullptr);
  EXPECT_EQ(surface.copies(), 0);
}

TEST(Mouse, ClosesOnAMoveOfMoreThanFivePixelsBetweenTwoEvents) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> moves;
    int closesAt;  // index of the move that closes, -1 for none
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> slowDrag;
  for (int i = 1; i <= 150; ++i) slowDrag.emplace_back(5 * i, 3 + 5 * i);
  const Case cases[] = {
      {"first event only records", {{400, 300}}, -1},
      {"6 pixels right", {{400, 300}, {406, 300}}, 1},
      {"5 pixels on both axes", {{400, 300}, {405, 305}}, -1},
      {"6 pixels up", {{400, 300}, {400, 294}}, 1},
      {"recorded X of 0 skips the test", {{0, 200}, {300, 400}, {320, 400}}, 2},
      {"recorded Y of 0 skips the test", {{200, 0}, {300, 400}, {300, 394}}, 2},
      {"slow drag across the screen", slowDrag, -1},
      {"negative coordinates count", {{-10, -10}, {-4, -10}}, 1},
      // The position is recorded also by the move that closes.
      {"recorded after closing", {{400, 300}, {420, 300}, {420, 300}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBlackScreenForm form;
    int closedAt = -1;
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      form.DoMouseMove({}, c.moves[i].first, c.moves[i].second);
      if (closedAt < 0 && form.CloseRequested()) closedAt = static_cast<int>(i);
    }
    EXPECT_EQ(closedAt, c.closesAt);
  }
}

TEST(Mouse, MeasuresInDesktopCoordinates) {
  // A window from a monitor left of the primary one: its client column 1280
  // is the desktop's column 0.
  TBlackScreenForm form;
  form.SetPosition(-1280, 0);
  form.DoMouseMove({}, 1280, 300);
  form.DoMouseMove({}, 1300, 300);  // from a held 0: not compared
  EXPECT_FALSE(form.CloseRequested());
  form.DoMouseMove({}, 1306, 300);
  EXPECT_TRUE(form.CloseRequested());

  // The window's own first column is no exception there.
  TBlackScreenForm left;
  left.SetPosition(-1280, 0);
  left.DoMouseMove({}, 0, 300);
  left.DoMouseMove({}, 6, 300);
  EXPECT_TRUE(left.CloseRequested());
}

TEST(Mouse, AnyKeyOrButtonCloses) {
  TBlackScreenForm keyForm;
  keyForm.DoKeyDown(0, {});
  EXPECT_TRUE(keyForm.CloseRequested());
  for (const TMouseButton button :
       {TMouseButton::Left, TMouseButton::Right, TMouseButton::Middle, TMouseButton::Other}) {
    TBlackScreenForm form;
    form.DoMouseDown(button, {}, 0, 0);
    EXPECT_TRUE(form.CloseRequested());
  }
}

// A fake executable with pictures bound to it, in a folder of its own.
class SlideshowTest : public ::testing::Test {
 protected:
  SlideshowTest() : path_(folder_.File("slides.scr")) {}

  struct Entry {
    Entry(std::string n, std::string b, bool c = false, std::optional<std::string> e = {})
        : name(std::move(n)), bytes(std::move(b)), compress(c), encryptWith(std::move(e)) {}
    std::string name;
    std::string bytes;
    bool compress;
    std::optional<std::string> encryptWith;
  };

  // Writes a file at path (renamed over it, as a binder does).
  void WriteFile(const std::string& bytes, const std::string& path) {
    const std::string temporary = path + ".new";
    {
      TFileStream out(temporary, FileOpen::Create, FileShare::Exclusive);
      out.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    fs::rename(temporary, path);
  }

  std::string BoundBytes(const std::vector<Entry>& entries) {
    TMemoryStream out;
    out.WriteBuffer(kExecutable.data(), static_cast<std::int64_t>(kExecutable.size()));
    TArchiveWriter writer(out);
    for (const Entry& e : entries) {
      writer.AddEntry(e.name, std::as_bytes(std::span(e.bytes)), e.compress,
                      e.encryptWith.has_value(), e.encryptWith.value_or(""));
    }
    writer.Finish();
    return std::string(reinterpret_cast<const char*>(out.Memory()),
                       static_cast<std::size_t>(out.Size()));
  }

  // The slideshow started on this file the way the program starts it.
  void Start(const std::vector<Entry>& entries,
             std::chrono::milliseconds limit = kPreparationLimit) {
    Start(BoundBytes(entries), limit);
  }
  void Start(const std::string& bound, std::chrono::milliseconds limit = kPreparationLimit) {
    WriteFile(bound, path_);
    TShowPolicy policy = ChooseShowPolicy({}, nullptr);
    policy.ArchivePath = path_;
    form_.emplace(std::move(policy), limit);
    form_->SetSize(1024, 768);
    form_->DoCreate();
  }

  // The width of the first monitor's picture on screen (pictures are told
  // apart by their widths); 0 for none.
  int ShownWidth() const {
    return form_->Shown().Pictures.empty() ? 0 : form_->Shown().Pictures[0]->Width();
  }
  std::int32_t Index() const { return form_->Position()->Index(); }

  // One tick, its frame then shown as soon as it is ready; answers its
  // picture's width.
  int Tick() {
    form_->Timer().DoTimer();
    form_->AwaitPrepared();
    return ShownWidth();
  }

  // The picture is painted: the next one is prepared ahead, until it is ready.
  void PaintAndPrepare() {
    testing::TestSurface surface(form_->Width(), form_->Height());
    form_->AttachSurface(&surface);
    form_->DoPaint();
    form_->AttachSurface(nullptr);
    form_->AwaitPrepared();
  }

  // One tick that must fail; answers its message.
  std::string FailingTick() {
    const std::int32_t index = Index();
    const int width = ShownWidth();
    form_->TakeInvalidate();
    try {
      Tick();
    } catch (const Exception& error) {
      EXPECT_EQ(Index(), index);
      EXPECT_EQ(ShownWidth(), width);
      EXPECT_FALSE(form_->TakeInvalidate());
      failedSubject_ = error.Subject();
      return error.Message();
    }
    ADD_FAILURE() << "the tick did not fail";
    return "";
  }

  const std::string kExecutable = "#!/bin/false\nnot really an executable\n";
  testing::ScratchFolder folder_;
  std::string path_;
  std::optional<TMainForm> form_;
  std::string failedSubject_;  // of the last failing tick
};

TEST_F(SlideshowTest, ShowsTheEntriesInCatalogueOrderOnePerTickAndStartsAgain) {
  Start({{"a.jpg", Jpeg(10, 8)}, {"b.jpg", Jpeg(20, 8), true}, {"c.jpg", Jpeg(30, 8)}});
  EXPECT_EQ(form_->Timer().Interval(), 1000u);
  EXPECT_TRUE(form_->Timer().Enabled());
  std::vector<int> shown;
  for (int i = 0; i < 7; ++i) {
    shown.push_back(Tick());
    EXPECT_TRUE(form_->TakeInvalidate());
    EXPECT_EQ(Index(), i % 3 + 1);
  }
  EXPECT_EQ(shown, (std::vector<int>{10, 20, 30, 10, 20, 30, 10}));
}

TEST_F(SlideshowTest, OneEntryIsShownAgainOnEveryTick) {
  Start({{"only.jpg", Jpeg(12, 8)}});
  EXPECT_EQ(Tick(), 12);
  EXPECT_EQ(Tick(), 12);
  EXPECT_EQ(Index(), 1);
}

TEST_F(SlideshowTest, TwoEntriesWithOneNameBothShowTheFirst) {
  Start({{"same.jpg", Jpeg(14, 8)}, {"same.jpg", Jpeg(28, 8)}, {"other.jpg", Jpeg(42, 8)}});
  EXPECT_EQ(Tick(), 14);
  EXPECT_EQ(Tick(), 14);
  EXPECT_EQ(Tick(), 42);
}

TEST_F(SlideshowTest, AShowWithoutEntriesNeverTicks) {
  Start(std::vector<Entry>{});
  EXPECT_FALSE(form_->Timer().Enabled());
  form_->Timer().DoTimer();  // were one to come, it does nothing
  form_->AwaitPrepared();
  EXPECT_EQ(ShownWidth(), 0);
  EXPECT_TRUE(form_->ShownFrame().Empty());
  EXPECT_FALSE(form_->TakeInvalidate());
}

TEST_F(SlideshowTest, AFailingEntryIsReportedOnEveryTickAndTheShowStaysOnIt) {
  Start({{"good.jpg", Jpeg(10, 8)},
         {"notes\n.txt", "plain text, not a picture"},
         {"later.jpg", Jpeg(30, 8)}});
  EXPECT_EQ(Tick(), 10);
  const std::string expected = FormatText("JPEG error #%d", JERR_NO_SOI);
  EXPECT_EQ(FailingTick(), expected);
  EXPECT_EQ(FailingTick(), expected);
  EXPECT_EQ(Index(), 1);
  EXPECT_EQ(failedSubject_, "notes\\x0A.txt");  // named, escaped for a terminal
}

// Prepared ahead of its time, a failing entry is reported when it is due,
// the same way, and not before; the show holds what it showed.
TEST_F(SlideshowTest, AFailureMetWhilePreparingAheadIsReportedAtItsTick) {
  Start({{"good.jpg", Jpeg(10, 8)},
         {"bad.jpg", "plain text, not a picture"},
         {"later.jpg", Jpeg(30, 8)}});
  EXPECT_EQ(Tick(), 10);
  PaintAndPrepare();
  EXPECT_EQ(ShownWidth(), 10);
  EXPECT_EQ(Index(), 1);
  const std::string expected = FormatText("JPEG error #%d", JERR_NO_SOI);
  EXPECT_EQ(FailingTick(), expected);
  EXPECT_EQ(failedSubject_, "bad.jpg");
  PaintAndPrepare();  // tried again ahead of the next tick
  EXPECT_EQ(FailingTick(), expected);
}

// A frame prepared ahead is shown only for the window it was made for.
TEST_F(SlideshowTest, AFramePreparedForAnotherWindowIsNotShown) {
  Start({{"a.jpg", Jpeg(10, 8)}, {"b.jpg", Jpeg(20, 8)}, {"c.jpg", Jpeg(30, 8)}});
  EXPECT_EQ(Tick(), 10);
  PaintAndPrepare();  // b at 1024x768
  form_->SetSize(640, 480);
  EXPECT_EQ(Tick(), 20);
  EXPECT_EQ(form_->ShownFrame().Width(), 640);
  PaintAndPrepare();  // c
  EXPECT_EQ(Tick(), 30);
  PaintAndPrepare();  // a, the next round
  EXPECT_EQ(Tick(), 10);
  EXPECT_EQ(Index(), 1);
}

// The UI thread never waits for a frame: a tick whose frame is not ready
// leaves the one on screen, input is answered at once, and a picture that
// takes longer than the limit is reported by name and skipped.
TEST_F(SlideshowTest, APictureSlowerThanTheLimitIsSkippedWhileTheShowAnswersInput) {
  const std::string slow = samples::SlowProgressiveJpeg(4096, 4096, 300);
  ASSERT_LE(samples::CountScans(slow), kMaxJpegScans);
  Start({{"good.jpg", Jpeg(10, 8)}, {"slow\x01.jpg", slow}, {"later.jpg", Jpeg(30, 8)}},
        std::chrono::milliseconds(200));
  EXPECT_EQ(Tick(), 10);
  form_->TakeInvalidate();
  form_->Timer().DoTimer();
  EXPECT_EQ(ShownWidth(), 10);  // still the old frame
  EXPECT_FALSE(form_->TakeInvalidate());
  form_->DoMouseMove({}, 400, 300);
  form_->DoMouseMove({}, 402, 300);
  EXPECT_FALSE(form_->CloseRequested());
  try {
    form_->AwaitPrepared();
    ADD_FAILURE() << "the slow picture was shown";
  } catch (const EPictureTooSlow& error) {
    EXPECT_EQ(error.Message(),
              "The picture took more than 0.2 seconds of processor time to prepare");
    EXPECT_EQ(error.Subject(), "slow\\x01.jpg");
  }
  EXPECT_EQ(ShownWidth(), 10);
  EXPECT_EQ(Index(), 2);  // past it
  EXPECT_EQ(Tick(), 30);
}

// A show ended while a slow picture is being prepared stops its preparation.
TEST_F(SlideshowTest, EndingTheShowStopsThePreparationUnderWay) {
  Start({{"good.jpg", Jpeg(10, 8)},
         {"slow.jpg", samples::SlowProgressiveJpeg(4096, 4096, kMaxJpegScans)}});
  EXPECT_EQ(Tick(), 10);
  form_->Timer().DoTimer();  // the slow one is under way
  form_->DoKeyDown(0, {});
  EXPECT_TRUE(form_->CloseRequested());
  form_->DoDestroy();
  form_.reset();  // returns once the worker stopped, not after the decode
}

TEST_F(SlideshowTest, ACompressedEntryShortOfItsSizeIsReportedLikeAnyFailedExtraction) {
  const std::string picture = Jpeg(10, 8);
  std::string bound = BoundBytes({{"cut.jpg", picture, true}, {"later.jpg", Jpeg(30, 8)}});
  // The first data block (reserved byte, stored size, size) follows the
  // executable: it now declares one byte more than its zlib stream gives.
  const std::size_t size = kExecutable.size() + 5;
  ASSERT_EQ(bound.substr(size, 4), testing::I32(static_cast<std::int32_t>(picture.size())));
  bound.replace(size, 4, testing::I32(static_cast<std::int32_t>(picture.size() + 1)));
  Start(bound);
  EXPECT_EQ(FailingTick(), "error");
  EXPECT_EQ(FailingTick(), "error");
  EXPECT_EQ(Index(), 0);
}

TEST_F(SlideshowTest, EncryptedEntriesOpenWithTheArchivePasswordSettingOnly) {
  const std::string setting = ArchivePassword();
  Start({{"plain.jpg", Jpeg(10, 8)},
         {"sealed.jpg", Jpeg(20, 8), false, setting},
         {"both.jpg", Jpeg(30, 8), true, setting},
         {"other.jpg", Jpeg(40, 8), true, setting + "!"}});
  EXPECT_EQ(Tick(), 10);
  EXPECT_EQ(Tick(), 20);
  EXPECT_EQ(Tick(), 30);
  EXPECT_EQ(FailingTick(), "Incorrect password for the file entry.");
  EXPECT_EQ(FailingTick(), "Incorrect password for the file entry.");
  EXPECT_EQ(Index(), 3);
}

// Rebinding, breaking, renaming over or removing the file a show started
// from never disturbs it: the show keeps reading the image it opened.
TEST_F(SlideshowTest, TheFileReplacedOrRemovedWhileRunningDoesNotDisturbTheShow) {
  if (!testing::kNamesOfOpenFilesAreFree) {
    GTEST_SKIP() << "the running show's file cannot be replaced or removed here";
  }
  const std::string good = BoundBytes({{"a.jpg", Jpeg(10, 8)}, {"b.jpg", Jpeg(20, 8)}});
  Start({{"a.jpg", Jpeg(10, 8)}, {"b.jpg", Jpeg(20, 8)}});
  EXPECT_EQ(Tick(), 10);
  const std::vector<std::string> replacements = {
      good.substr(0, good.size() / 2), kExecutable, good.substr(kExecutable.size() + 5),
      BoundBytes({{"x.jpg", Jpeg(50, 8)}}),
      // Bound again with new pictures under the same names.
      BoundBytes({{"a.jpg", Jpeg(11, 8)}, {"b.jpg", Jpeg(21, 8)}})};
  std::vector<int> shown;
  for (const std::string& bytes : replacements) {
    WriteFile(bytes, path_);
    shown.push_back(Tick());
  }
  fs::remove(path_);
  shown.push_back(Tick());
  EXPECT_EQ(shown, (std::vector<int>{20, 10, 20, 10, 20, 10}));
}

TShowPolicy PolicyFor(const std::vector<std::string>& arguments) {
  return ChooseShowPolicy(arguments, nullptr);
}

// Such a run shows the black window alone (BlackScreenForm.h): no archive is
// read, no timer runs.
TEST(Create, AnyOtherCommandLineIsNoSlideshow) {
  std::vector<std::vector<std::string>> commandLines = {{"/c"}, {"/a"}, {"/s", "x"}};
#ifndef _WIN32
  // On Windows "/p HWND" is the settings dialog's preview, a hosted show.
  commandLines.push_back({"/p", "1234"});
#endif
  for (const std::vector<std::string>& arguments : commandLines) {
    EXPECT_FALSE(PolicyFor(arguments).Slideshow) << arguments[0];
  }
}

TEST(Create, AnExecutableWithoutArchiveLeavesTheFailedStartState) {
  // This test program, the default archive, has no archive bound to it.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"/S"}, {"-s"}, {"--duration", "3", "/s"}}) {
    TMainForm form(PolicyFor(arguments));
    EXPECT_FALSE(form.Timer().Enabled());
    try {
      form.DoCreate();
      ADD_FAILURE() << "created without error";
    } catch (const EPLInvalidEXESignature& error) {
      EXPECT_EQ(error.Message(), "Invalid signature in EXE file, cannot extract files from it!");
    }
    EXPECT_EQ(form.Position(), nullptr);
    EXPECT_FALSE(form.Timer().Enabled());
    // A tick in this state (there is none, the timer is off) would do nothing.
    form.Timer().DoTimer();
    EXPECT_FALSE(form.TakeInvalidate());
    form.DoDestroy();
  }
}

}  // namespace
}  // namespace ssaver
