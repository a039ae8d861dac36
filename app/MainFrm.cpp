#include "app/MainFrm.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

#include "archive/ArchivePassword.h"
#include "platform/NameEscaping.h"
#include "toolkit/Application.h"

namespace ssaver {

namespace {

// How often a fade's frames are asked for: up to 33 a second, smooth to the
// eye at a fraction of the processor time of more.
constexpr std::uint32_t kFadeFrameMs = 30;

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
    : Policy(std::move(policy)), Timer(*this), fadeTimer_(*this) {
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
}

TMainForm::~TMainForm() {
  Settle();
}

void TMainForm::Settle() noexcept {
  try {
    worker_.Wait();
  } catch (...) {
    // Prepared for nothing that will be shown.
  }
  nextStarted_ = false;
  nextFailure_ = nullptr;
}

void TMainForm::AwaitPrepared() {
  try {
    worker_.Wait();
  } catch (...) {
    nextFailure_ = std::current_exception();
  }
}

void TMainForm::FormCreate(TObject&) {
  Settle();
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
  Settle();
  nextImages_.clear();
  Picture.reset();
  others_.clear();
  Extractor.reset();
}

TPictureDeck& TMainForm::Deck() {
  const std::int32_t count = Extractor->FileList().Count();
  if (!deck_ || deck_->Count() != count) {
    deck_ = std::make_unique<TPictureDeck>(count, Settings.Shuffle, std::random_device{}());
    firstByName_ = Extractor->FileList().FirstEntriesByName();
  }
  return *deck_;
}

bool TMainForm::TNextKey::operator==(const TNextKey& other) const {
  return Entries == other.Entries && Monitors == other.Monitors && Width == other.Width &&
         Height == other.Height && Settings.Placement == other.Settings.Placement &&
         Settings.Caption == other.Settings.Caption && Settings.Monitors == other.Settings.Monitors;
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

TMainForm::TNextKey TMainForm::KeyAt(std::int64_t position) {
  TNextKey key;
  key.Monitors = Monitors();
  key.Width = Width();
  key.Height = Height();
  key.Settings = Settings;
  const bool each = Settings.Monitors == TMonitors::Each;
  for (std::size_t m = 0; m < key.Monitors.size(); ++m) {
    const std::int32_t entry = Deck().Entry(position + (each ? static_cast<std::int64_t>(m) : 0));
    key.Entries.push_back(entry);
    key.Names.push_back(Extractor->FileList()[entry].Name);
    key.Read.push_back(firstByName_[static_cast<std::size_t>(entry)]);
  }
  return key;
}

void TMainForm::PrepareAhead(TNextKey key) {
  if (nextStarted_ && key == nextKey_) return;
  Settle();
  nextKey_ = std::move(key);
  if (nextImages_.size() < nextKey_.Monitors.size()) nextImages_.resize(nextKey_.Monitors.size());
  for (std::unique_ptr<TJPEGImage>& image : nextImages_) {
    if (!image) image = std::make_unique<TJPEGImage>();
  }
  worker_.Start([this] { Prepare(nextKey_); });
  nextStarted_ = true;
}

void TMainForm::Prepare(const TNextKey& key) {
  const std::vector<TRect>& monitors = key.Monitors;
  const bool each = key.Settings.Monitors == TMonitors::Each;
  // Everything is loaded before anything is composed: a failure leaves the
  // frame under way unused.
  std::vector<TJPEGImage*> loaded(monitors.size(), nullptr);
  for (std::size_t m = 0; m < monitors.size(); ++m) {
    const TRect& rect = monitors[m];
    // Another monitor of the same size showing the same picture shares it.
    if (!each && m > 0 && rect.Width == monitors[0].Width && rect.Height == monitors[0].Height) {
      loaded[m] = loaded[0];
      continue;
    }
    TJPEGImage& image = *nextImages_[m];
    const std::string& name = key.Names[m];
    try {
      // The password setting is asked only for an encrypted entry.
      const std::vector<std::byte> bytes =
          Extractor->ReadEntry(Extractor->FileList()[key.Read[m]], ArchivePassword);
      // Only what the monitor shows is decoded.
      image.SetViewport(rect.Width, rect.Height, PicturePlacementOf(key.Settings.Placement));
      image.LoadFromBytes(bytes);
    } catch (Exception& error) {
      // The report line names the picture; the message stays as it is.
      if (error.Subject().empty()) error.SetSubject(EscapeName(name));
      throw;
    }
    loaded[m] = &image;
  }
  next_.Reset(key.Width, key.Height);
  for (std::size_t m = 0; m < monitors.size(); ++m) {
    const std::unique_ptr<TCanvas> canvas = next_.RegionCanvas(monitors[m]);
    DrawPlaced(*canvas, *loaded[m]);
    DrawCaption(*canvas, CaptionText(key.Settings.Caption, key.Names[m], loaded[m]->DateTaken()));
  }
}

void TMainForm::TimerTimer(TObject&) {
  if (!Extractor || Extractor->FileList().Count() == 0 || !Picture) return;
  StartRoundIfDue();
  PrepareAhead(KeyAt(PictureIndex));
  AwaitPrepared();
  nextStarted_ = false;
  // What preparing this frame met fails the tick, as it would have there.
  if (nextFailure_) std::rethrow_exception(std::exchange(nextFailure_, nullptr));
  // The pictures just composed are now the ones held.
  const std::size_t count = nextKey_.Monitors.size();
  std::swap(Picture, nextImages_[0]);
  if (others_.size() + 1 < count) others_.resize(count - 1);
  for (std::size_t m = 1; m < count; ++m) std::swap(others_[m - 1], nextImages_[m]);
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
  Invalidate();
}

void TMainForm::FadeTimerTimer() {
  if (ToolkitClockMilliseconds() - fadeStart_ >= Settings.FadeMs) {
    fading_ = false;
    fadeTimer_.SetEnabled(false);
  }
  Invalidate();
}

void TMainForm::FormPaint(TObject&) {
  if (fading_) {
    const std::uint64_t elapsed = ToolkitClockMilliseconds() - fadeStart_;
    const auto weight = static_cast<unsigned>(
        std::min<std::uint64_t>(elapsed * 256 / std::max<std::uint32_t>(Settings.FadeMs, 1), 256));
    Canvas().DrawBlended(0, 0, previous_, shown_, weight);
    return;
  }
  if (!shown_.Empty()) Canvas().Draw(0, 0, shown_);
  // The picture is on screen (the window is up, for the first): the next one
  // is prepared now, after any fade, which so has the processor to itself.
  if (nextStarted_ || !Extractor || !Picture) return;
  const std::int32_t count = Extractor->FileList().Count();
  // Where a tick leaves it: at most a round and the monitors ahead.
  if (PictureIndex >= 0 && count > 0 &&
      PictureIndex <
          static_cast<std::int64_t>(count) + static_cast<std::int64_t>(Monitors().size())) {
    PrepareAhead(KeyAt(PictureIndex));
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
