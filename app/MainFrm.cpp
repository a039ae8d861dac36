#include "app/MainFrm.h"

#include <algorithm>
#include <random>
#include <utility>

#include "toolkit/Application.h"

namespace ssaver {

namespace {

// How often a fade's frames are asked for: up to 33 a second, smooth to the
// eye at a fraction of the processor time of more.
constexpr std::uint32_t kFadeFrameMs = 30;
// How often a frame due but not ready is looked for: late by at most this.
constexpr std::uint32_t kReadyCheckMs = 10;

}  // namespace

TMainForm::TMainForm(TShowPolicy policy, std::chrono::milliseconds preparationLimit)
    : policy_(std::move(policy)),
      preparationLimit_(preparationLimit),
      timer_(*this),
      fadeTimer_(*this),
      readyTimer_(*this) {
  OnCreate = [this](TObject&) { FormCreate(); };
  OnDestroy = [this](TObject&) { FormDestroy(); };
  OnPaint = [this](TObject&) { FormPaint(); };
  timer_.SetEnabled(false);
  timer_.OnTimer = [this](TObject&) { TimerTimer(); };
  fadeTimer_.SetEnabled(false);
  fadeTimer_.SetInterval(kFadeFrameMs);
  fadeTimer_.OnTimer = [this](TObject&) { FadeTimerTimer(); };
  readyTimer_.SetEnabled(false);
  readyTimer_.SetInterval(kReadyCheckMs);
  readyTimer_.OnTimer = [this](TObject&) { ShowWhenReady(); };
}

TMainForm::~TMainForm() = default;

void TMainForm::AwaitPrepared() {
  if (!preparer_) return;
  preparer_->WaitUntilReady();
  ShowWhenReady();
}

void TMainForm::FormCreate() {
  preparer_.reset();
  position_.reset();
  auto archive = std::make_unique<TExtractFromEXE>();
  archive->ExeFileName = policy_.ArchivePath;
  TShowSettings showsOwn;
  try {
    showsOwn = archive->ReadSettings();
  } catch (const ESettingsError&) {
    throw;
  } catch (const Exception&) {
    // A file the catalogue cannot be read from either: its load reports it.
  }
  settings_ = policy_.Resolve(showsOwn);
  archive->LoadCatalogue();
  preparer_ =
      std::make_unique<TFramePreparer>(std::move(archive), Application.Title(), preparationLimit_);
  position_.emplace(preparer_->Count(), settings_.Shuffle, std::random_device{}());
  timer_.SetEnabled(preparer_->Count() > 0);
}

void TMainForm::FormDestroy() {
  timer_.SetEnabled(false);
  readyTimer_.SetEnabled(false);
  preparer_.reset();
}

TFrameRequest TMainForm::RequestDue() {
  TFrameRequest request;
  request.Layout = {Width(), Height(), Monitors(), settings_.Placement, settings_.Caption};
  request.Entries = position_->Due(Monitors().size(), settings_.Monitors == TMonitors::Each);
  return request;
}

void TMainForm::TimerTimer() {
  if (!preparer_ || preparer_->Count() == 0) return;
  preparer_->Prepare(RequestDue());
  due_ = true;
  ShowWhenReady();
}

void TMainForm::ShowWhenReady() {
  if (!due_ || !preparer_) {
    readyTimer_.SetEnabled(false);
    return;
  }
  std::optional<TPreparedFrame> ready;
  try {
    ready = preparer_->TakeIfReady();
  } catch (const EPictureTooSlow&) {
    // Skipped: the show goes on past it.
    due_ = false;
    readyTimer_.SetEnabled(false);
    position_->Advance(Monitors().size(), settings_.Monitors == TMonitors::Each);
    throw;
  } catch (...) {
    // Asked for again at the next tick.
    due_ = false;
    readyTimer_.SetEnabled(false);
    throw;
  }
  if (!ready) {
    // The frame on screen stays until this one is ready.
    if (!readyTimer_.Enabled()) readyTimer_.SetEnabled(true);
    return;
  }
  due_ = false;
  readyTimer_.SetEnabled(false);
  if (settings_.FadeMs > 0 && !shown_.Frame.Empty() &&
      shown_.Frame.Width() == ready->Frame.Width() &&
      shown_.Frame.Height() == ready->Frame.Height()) {
    // A fade cut short leaves its blend on screen: all of the frame is redrawn.
    fadeArea_ = blendShown_ ? TRect{0, 0, ready->Frame.Width(), ready->Frame.Height()}
                            : FadeArea(shown_.Frame, ready->Frame);
    previous_.Swap(shown_.Frame);
    fading_ = true;
    fadeStart_ = ToolkitClockMilliseconds();
    fadeTimer_.SetEnabled(true);
  }
  std::swap(shown_, *ready);
  preparer_->Recycle(std::move(*ready));
  position_->Advance(shown_.Request.Layout.Monitors.size(), settings_.Monitors == TMonitors::Each);
  // The first picture came one second after the start; each stays its duration.
  if (timer_.Interval() != settings_.DurationMs) timer_.SetInterval(settings_.DurationMs);
  Invalidate();
}

void TMainForm::FadeTimerTimer() {
  if (ToolkitClockMilliseconds() - fadeStart_ >= settings_.FadeMs) {
    fading_ = false;
    fadeTimer_.SetEnabled(false);
  }
  Invalidate();
}

void TMainForm::FormPaint() {
  if (fading_) {
    const std::uint64_t elapsed = ToolkitClockMilliseconds() - fadeStart_;
    const auto weight = static_cast<unsigned>(
        std::min<std::uint64_t>(elapsed * 256 / std::max<std::uint32_t>(settings_.FadeMs, 1), 256));
    Surface().PresentBlend(previous_, shown_.Frame, weight, fadeArea_);
    blendShown_ = true;
    return;
  }
  if (!shown_.Frame.Empty()) Surface().Present(shown_.Frame);
  blendShown_ = false;
  // The picture is on screen (the window is up, for the first): the next one
  // is prepared now, after any fade, which so has the processor to itself.
  if (due_ || !preparer_ || preparer_->Count() == 0) return;
  preparer_->Prepare(RequestDue());
}

}  // namespace ssaver
