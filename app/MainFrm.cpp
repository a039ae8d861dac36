#include "app/MainFrm.h"

#include <algorithm>

#include "archive/ArchivePassword.h"
#include "toolkit/Application.h"

namespace ssaver {

TMainForm* MainForm = nullptr;
std::int32_t LastMouseX = 0;
std::int32_t LastMouseY = 0;

bool IsSlideshowMode(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return true;
  if (arguments.size() != 1) return false;
  std::string argument = arguments[0];
  for (char& c : argument) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return argument == "/s" || argument == "s" || argument == "-s";
}

TMainForm::TMainForm() : Timer(*this) {
  BorderStyle = TBorderStyle::None;
  Color = clBlack;
  WindowState = TWindowState::Maximized;
  Caption = "MainForm";
  OnCreate = [this](TObject& sender) { FormCreate(sender); };
  OnDestroy = [this](TObject& sender) { FormDestroy(sender); };
  OnPaint = [this](TObject& sender) { FormPaint(sender); };
  OnKeyDown = [this](TObject& sender, std::uint16_t& key, TShiftState shift) {
    FormKeyDown(sender, key, shift);
  };
  OnMouseDown = [this](TObject& sender, TMouseButton button, TShiftState shift, std::int32_t x,
                       std::int32_t y) { FormMouseDown(sender, button, shift, x, y); };
  OnMouseMove = [this](TObject& sender, TShiftState shift, std::int32_t x, std::int32_t y) {
    FormMouseMove(sender, shift, x, y);
  };
  Timer.SetEnabled(false);
  Timer.OnTimer = [this](TObject& sender) { TimerTimer(sender); };
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(TObject&) {
  // A host's window always gets the slideshow, whatever the host passes.
  const bool slideshow = Application.Hosted() || IsSlideshowMode(Application.Arguments());
  Extractor.reset();
  Picture.reset();
  if (!slideshow) return;
  // Kept before loading, so a failed start still has its (empty) reader.
  Extractor = std::make_unique<TExtractFromEXE>();
  Extractor->LoadCatalogue();
  PictureIndex = 0;
  Picture = std::make_unique<TJPEGImage>();
  Timer.SetEnabled(Extractor->FileList().Count() > 0);
}

void TMainForm::FormDestroy(TObject&) {
  Picture.reset();
  Extractor.reset();
}

void TMainForm::TimerTimer(TObject&) {
  if (!Extractor || Extractor->FileList().Count() == 0 || !Picture) return;
  const std::int32_t count = Extractor->FileList().Count();
  if (PictureIndex >= count || PictureIndex < 0) PictureIndex = 0;
  const std::string name = Extractor->FileList()[PictureIndex].Name;
  {
    TMemoryStream stream;
    // The password setting is asked only for an encrypted entry.
    Extractor->ExtractFile(name, stream, ArchivePassword);
    // Only what the window shows is decoded. A host's window (a preview, one
    // monitor of several) gets each picture fitted; our own window shows it
    // at its natural size, centred on each monitor, so the largest monitor's
    // part holds every smaller one's.
    std::int32_t width = 0;
    std::int32_t height = 0;
    for (const TRect& monitor : Monitors()) {
      width = std::max(width, monitor.Width);
      height = std::max(height, monitor.Height);
    }
    Picture->SetViewport(
        width, height, Application.Hosted() ? TPicturePlacement::Fit : TPicturePlacement::Natural);
    Picture->LoadFromStream(stream);
  }
  ++PictureIndex;
  Invalidate();
}

void TMainForm::FormPaint(TObject&) {
  if (!Picture || Picture->Empty()) return;
  for (const TRect& monitor : Monitors()) {
    Canvas().DrawIn(monitor, monitor.Left + CentredOrigin(monitor.Width, Picture->ShownWidth()),
                    monitor.Top + CentredOrigin(monitor.Height, Picture->ShownHeight()), *Picture);
  }
}

void TMainForm::FormKeyDown(TObject&, std::uint16_t&, TShiftState) {
  Close();
}

void TMainForm::FormMouseDown(TObject&, TMouseButton, TShiftState, std::int32_t, std::int32_t) {
  Close();
}

void TMainForm::FormMouseMove(TObject&, TShiftState, std::int32_t ClientX, std::int32_t ClientY) {
  // Measured on the desktop: one rule over every monitor.
  const std::int32_t X = Left() + ClientX;
  const std::int32_t Y = Top() + ClientY;
  const auto distance = [](std::int32_t a, std::int32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a) - b;
    return d < 0 ? -d : d;
  };
  // A coordinate of 0 means no position is held yet (or the pointer sat on
  // the desktop's row or column 0): the test is skipped.
  if (LastMouseX != 0 && LastMouseY != 0 &&
      (distance(LastMouseX, X) > 5 || distance(LastMouseY, Y) > 5)) {
    Close();
  }
  LastMouseX = X;
  LastMouseY = Y;
}

}  // namespace ssaver
