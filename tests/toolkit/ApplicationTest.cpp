/*
 * Checks how an application gets its title and how it reports failures. The fixture stores each
 * error box as a pair of title and text, and the reporting tests capture standard error around the
 * call, so both channels can be compared with exact texts. A capture is ended before the
 * expectations that follow it, since GoogleTest holds only one capture of standard error at a
 * time.
 */
#include "toolkit/Application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/System.h"

namespace ssaver {
namespace {

TEST(ApplicationTitle, IsTheFileNameCutAtTheFirstDotWithTheRestInLowerCase) {
  // Dots in folder names do not count: "/dirs.with.dots/ABC" gives "Abc". The first letter keeps
  // its case, so "xYZ" becomes "xyz" and not "Xyz", and a name that begins with a dot leaves an
  // empty title.
  const std::pair<std::string, std::string> cases[] = {
      {"C/SLIDES.SCR", "Slides"},
      {"/usr/local/bin/ssaver", "ssaver"},
      {"/home/u/My.Photo.Show.scr", "My"},
      {"/dirs.with.dots/ABC", "Abc"},
      {"relative/xYZ.bin", "xyz"},
      {"NoFolder", "Nofolder"},
      {"/tmp/.hidden", ""},
      {"/tmp/\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // only ASCII letters change
  };
  for (const auto& [path, title] : cases) {
    EXPECT_EQ(ApplicationTitleFromPath(path), title) << path;
  }
}

class ReportingTest : public ::testing::Test {
 protected:
  ReportingTest() {
    // The handler captures the fixture itself, so it may be called only while the fixture lives.
    application.SetErrorBox([this](const std::string& title, const std::string& text) {
      boxes.emplace_back(title, text);
    });
  }
  TApplication application;
  std::vector<std::pair<std::string, std::string>> boxes;
};

TEST_F(ReportingTest, ShowsOneBoxAndOneLineOnStandardError) {
  application.SetTitle("Slides");
  ::testing::internal::CaptureStderr();
  // Neither message ends in a full stop; the line and the box each gain one.
  application.HandleException(Exception("Stream read error"));
  application.HandleException(std::runtime_error("not one of ours"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Slides: Stream read error.\nSlides: not one of ours.\n");
  EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{
                       {"Slides", "Stream read error."}, {"Slides", "not one of ours."}}));
}

// The line names the picture that failed; the box keeps the message alone.
TEST_F(ReportingTest, TheLineNamesTheFailuresSubject) {
  application.SetTitle("Slides");
  Exception error("JPEG error #53");
  error.SetSubject("big.jpg");
  ::testing::internal::CaptureStderr();
  application.HandleException(error);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Slides: big.jpg: JPEG error #53.\n");
  EXPECT_EQ(boxes,
            (std::vector<std::pair<std::string, std::string>>{{"Slides", "JPEG error #53."}}));
}

TEST_F(ReportingTest, TheSilentAbortIsReportedNowhere) {
  ::testing::internal::CaptureStderr();
  // EAbort ends an action without telling the user, so both channels must stay empty.
  application.HandleException(EAbort());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(boxes.empty());
}

// In a host's window a box would open over the host's own: the line is all.
TEST_F(ReportingTest, HostedReportsAreLinesOnStandardErrorOnly) {
  application.SetTitle("Slides");
  application.SetRunPolicy(TRunPolicy::InHostWindow(0x600008));
  EXPECT_EQ(application.RunPolicy().HostWindow, THostWindowId{0x600008});
  ::testing::internal::CaptureStderr();
  // This message already ends in a full stop, and no second one is added.
  application.HandleException(Exception("Incorrect password for the file entry."));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Slides: Incorrect password for the file entry.\n");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportingTest, TheDefaultTitleComesFromTheRunningExecutable) {
  EXPECT_EQ(application.Title(), ApplicationTitleFromPath(RunningExecutablePath()));
  EXPECT_FALSE(application.Title().empty());
}

// The constructor only installs the handler, so building the form succeeds and the failure comes
// when the create event is raised.
class FailingForm : public TForm {
 public:
  FailingForm() {
    OnCreate = [](TObject&) {
      throw Exception("Invalid signature in central header information.");
    };
  }
};

TEST_F(ReportingTest, AFormWhoseCreateEventFailsIsReportedAndKept) {
  application.SetTitle("T");
  FailingForm* form = nullptr;
  ::testing::internal::CaptureStderr();
  // The exception must stay inside CreateForm: the pointer is set and the form becomes the main
  // form although its event failed.
  application.CreateForm(form);
  ::testing::internal::GetCapturedStderr();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(application.MainForm(), form);
  // Asserted, not just expected, because the next line reads the first element.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Invalid signature in central header information.");
}

}  // namespace
}  // namespace ssaver
