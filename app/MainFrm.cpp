#include "app/MainFrm.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "archive/ArchivePassword.h"
#include "platform/NameEscaping.h"
#include "toolkit/Application.h"

namespace ssaver {

namespace {

// How often a fade's frames are asked for: up to 50 a second.
constexpr std::uint32_t kFadeFrameMs = 20;

TPicturePlacement PicturePlacementOf(TPlacement placement) {
  switch (placement) {
    case TPlacement::Fit:
      return TPicturePlacement::Fit;
    case TPlacement::Fill:
      return TPicturePlacement::Fill;
    case TPlacement::Blur:
      return TPicturePlacement::Blur;
    case TPlacement::Natural:
      break;
  }
  return TPicturePlacement::Natural;
}

}  // namespace

TMainForm::TMainForm(TShowPolicy policy)
    : Policy(std::move(policy)), Timer(*this), fadeTimer_(*this), prepareTimer_(*this) {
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
  fadeTimer_.SetEnabled(false);
  fadeTimer_.SetInterval(kFadeFrameMs);
  fadeTimer_.OnTimer = [this](TObject&) { FadeTimerTimer(); };
  prepareTimer_.SetEnabled(false);
  prepareTimer_.SetInterval(1);
  prepareTimer_.OnTimer = [this](TObject&) { PrepareTimerTimer(); };
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(TObject&) {
  Extractor.reset();
  Picture.reset();
  deck_.reset();
  if (!Policy.Slideshow) return;
  // Kept before loading, so a failed start still has its (empty) reader.
  Extractor = std::make_unique<TExtractFromEXE>();
  TShowSettings showsOwn;
  try {
    showsOwn = Extractor->ReadSettings();
  } catch (const ESettingsError&) {
    throw;
  } catch (const Exception&) {
    // A file the catalogue cannot be read from either: its load reports it.
  }
  Settings = Policy.Resolve(showsOwn);
  Extractor->LoadCatalogue();
  PictureIndex = 0;
  Picture = std::make_unique<TJPEGImage>();
  Timer.SetEnabled(Extractor->FileList().Count() > 0);
}

void TMainForm::FormDestroy(TObject&) {
  Picture.reset();
  others_.clear();
  Extractor.reset();
}

TPictureDeck& TMainForm::Deck() {
  const std::int32_t count = Extractor->FileList().Count();
  if (!deck_ || deck_->Count() != count) {
    deck_ = std::make_unique<TPictureDeck>(count, Settings.Shuffle, std::random_device{}());
  }
  return *deck_;
}

bool TMainForm::NextIsReady() const {
  return nextReady_ && nextIndex_ == PictureIndex && nextMonitors_ == Monitors() &&
         next_.Width() == Width() && next_.Height() == Height();
}

void TMainForm::DrawPlaced(TCanvas& monitor, const TJPEGImage& picture) {
  if (picture.Empty()) return;
  const TRgbPixels backdrop = picture.Backdrop();
  if (backdrop.Data != nullptr) {
    struct TBackdrop final : TGraphic {
      TRgbPixels pixels;
      bool Empty() const override { return false; }
      std::int32_t Width() const override { return pixels.Width; }
      std::int32_t Height() const override { return pixels.Height; }
      TRgbPixels Pixels() const override { return pixels; }
    } graphic;
    graphic.pixels = backdrop;
    monitor.Draw(0, 0, graphic);
  }
  monitor.Draw(CentredOrigin(monitor.Width(), picture.ShownWidth()),
               CentredOrigin(monitor.Height(), picture.ShownHeight()), picture);
}

void TMainForm::StartRoundIfDue() {
  const std::int32_t count = Extractor->FileList().Count();
  if (PictureIndex >= count && PictureIndex == advancedTo_) {
    // The show went past the round's end: the next round continues it.
    while (PictureIndex >= count) {
      PictureIndex -= count;
      Deck().NextRound();
    }
    advancedTo_ = PictureIndex;
  } else if (PictureIndex >= count || PictureIndex < 0) {
    PictureIndex = 0;
  }
}

std::string CaptionText(TCaption caption, const std::string& name, const std::string& date) {
  std::string shown = name.substr(0, name.rfind('.'));
  if (shown.empty()) shown = name;  // ".jpg" alone keeps its name
  switch (caption) {
    case TCaption::Name:
      return shown;
    case TCaption::Date:
      return date;
    case TCaption::Both:
      return date.empty() ? shown : shown + "  " + date;
    case TCaption::None:
      break;
  }
  return {};
}

void TMainForm::DrawCaption(TCanvas& monitor, const std::string& text) {
  if (text.empty() || !captionsDrawable_) return;
  // Small: about a 40th of the monitor's height, never below 12 pixels.
  monitor.FontHeight = std::max(12, monitor.Height() / 40);
  const std::int32_t margin = monitor.FontHeight;
  if (!monitor.TextOut(margin, monitor.Height() - margin - monitor.TextHeight(), text)) {
    // No font: the show goes on without captions, said once.
    captionsDrawable_ = false;
    std::fprintf(stderr, "%s: No font was found for captions; they are left out.\n",
                 Application.Title().c_str());
  }
}

void TMainForm::PrepareNext() {
  nextReady_ = false;
  const std::vector<TRect>& monitors = Monitors();
  const bool each = Settings.Monitors == TMonitors::Each;
  while (others_.size() + 1 < monitors.size()) others_.push_back(std::make_unique<TJPEGImage>());
  // Everything is loaded before anything is composed: a failure leaves the
  // frame under way unused.
  std::vector<TJPEGImage*> loaded(monitors.size(), nullptr);
  std::vector<std::string> names(monitors.size());
  for (std::size_t m = 0; m < monitors.size(); ++m) {
    const TRect& rect = monitors[m];
    TJPEGImage& image = m == 0 ? *Picture : *others_[m - 1];
    // Another monitor of the same size showing the same picture shares it.
    if (!each && m > 0 && rect.Width == monitors[0].Width && rect.Height == monitors[0].Height) {
      loaded[m] = loaded[0];
      names[m] = names[0];
      continue;
    }
    const std::int32_t entry =
        Deck().Entry(PictureIndex + (each ? static_cast<std::int64_t>(m) : 0));
    const std::string name = Extractor->FileList()[entry].Name;
    try {
      TMemoryStream stream;
      // The password setting is asked only for an encrypted entry.
      Extractor->ExtractFile(name, stream, ArchivePassword);
      // Only what the monitor shows is decoded.
      image.SetViewport(rect.Width, rect.Height, PicturePlacementOf(Settings.Placement));
      image.LoadFromStream(stream);
    } catch (Exception& error) {
      // The report line names the picture; the message stays as it is.
      if (error.Subject().empty()) error.SetSubject(EscapeName(name));
      throw;
    }
    loaded[m] = &image;
    names[m] = name;
  }
  next_.Reset(Width(), Height());
  for (std::size_t m = 0; m < monitors.size(); ++m) {
    const std::unique_ptr<TCanvas> canvas = next_.RegionCanvas(monitors[m]);
    DrawPlaced(*canvas, *loaded[m]);
    DrawCaption(*canvas, CaptionText(Settings.Caption, names[m], loaded[m]->DateTaken()));
  }
  nextReady_ = true;
  nextIndex_ = PictureIndex;
  nextMonitors_ = monitors;
}

void TMainForm::TimerTimer(TObject&) {
  if (!Extractor || Extractor->FileList().Count() == 0 || !Picture) return;
  StartRoundIfDue();
  if (!NextIsReady()) PrepareNext();
  nextReady_ = false;
  prepareTimer_.SetEnabled(false);
  if (Settings.FadeMs > 0 && !shown_.Empty() && shown_.Width() == next_.Width() &&
      shown_.Height() == next_.Height()) {
    previous_.Swap(shown_);
    fading_ = true;
    fadeStart_ = ToolkitClockMilliseconds();
    fadeTimer_.SetEnabled(true);
  }
  shown_.Swap(next_);
  const std::int32_t shown =
      Settings.Monitors == TMonitors::Each ? static_cast<std::int32_t>(Monitors().size()) : 1;
  PictureIndex += shown;
  advancedTo_ = PictureIndex;
  // The first picture came one second after the start; each stays its duration.
  if (Timer.Interval() != Settings.DurationMs) Timer.SetInterval(Settings.DurationMs);
  if (!fading_) prepareTimer_.SetEnabled(true);
  Invalidate();
}

void TMainForm::FadeTimerTimer() {
  if (ToolkitClockMilliseconds() - fadeStart_ >= Settings.FadeMs) {
    fading_ = false;
    fadeTimer_.SetEnabled(false);
    prepareTimer_.SetEnabled(true);
  }
  Invalidate();
}

void TMainForm::PrepareTimerTimer() {
  prepareTimer_.SetEnabled(false);
  if (!Extractor || Extractor->FileList().Count() == 0 || !Picture) return;
  try {
    StartRoundIfDue();
    PrepareNext();
  } catch (const Exception&) {
    // The tick tries again and reports what fails then.
    nextReady_ = false;
  }
}

void TMainForm::FormPaint(TObject&) {
  if (shown_.Empty()) return;
  if (fading_) {
    const std::uint64_t elapsed = ToolkitClockMilliseconds() - fadeStart_;
    const auto weight = static_cast<unsigned>(
        std::min<std::uint64_t>(elapsed * 256 / std::max<std::uint32_t>(Settings.FadeMs, 1), 256));
    if (blend_.Width() != shown_.Width() || blend_.Height() != shown_.Height()) {
      blend_.Reset(shown_.Width(), shown_.Height());
    }
    BlendFrames(previous_, shown_, weight, blend_);
    Canvas().Draw(0, 0, blend_);
    return;
  }
  Canvas().Draw(0, 0, shown_);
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
