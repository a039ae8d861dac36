/*
 * Keeps a form's state and raises its events for the code that drives the window. An event without
 * a handler is skipped, and what a handler throws reaches the caller. PaintOn lends the form a
 * surface only while the paint handler runs.
 */
#include "toolkit/Form.h"

#include <algorithm>
#include <utility>

namespace ssaver {

namespace {

// What a form presents on outside a paint: a surface of no pixels.
class TNullSurface final : public TWindowSurface {
 public:
  std::int32_t Width() const override { return 0; }
  std::int32_t Height() const override { return 0; }

 protected:
  void CopyPixels(const TRgbPixels&, std::int32_t, std::int32_t) override {}
};

}  // namespace

TForm::TForm() = default;
TForm::~TForm() = default;

TWindowSurface& TForm::Surface() noexcept {
  // Shared by all forms; being 0 x 0, it lets a handler use Surface() outside a paint without a
  // null check.
  static TNullSurface nowhere;
  return surface_ != nullptr ? *surface_ : nowhere;
}

void TForm::SetSize(std::int32_t width, std::int32_t height) noexcept {
  width_ = width;
  height_ = height;
  // Monitors given through SetMonitors stay unchanged by a resize; otherwise the single rect
  // follows the window.
  if (!monitorsGiven_) monitors_.assign(1, TRect{0, 0, width, height});
}

void TForm::SetMonitors(std::vector<TRect> monitors) {
  // Must be settled before the move below, which may empty the parameter.
  monitorsGiven_ = !monitors.empty();
  monitors_ =
      monitorsGiven_ ? std::move(monitors) : std::vector<TRect>{TRect{0, 0, width_, height_}};
}

bool TForm::TakeInvalidate() noexcept {
  const bool was = invalidated_;
  invalidated_ = false;
  return was;
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(*this);
}

void TForm::DoDestroy() {
  if (OnDestroy) OnDestroy(*this);
}

void TForm::DoPaint() {
  if (OnPaint) OnPaint(*this);
}

void TForm::PaintOn(TWindowSurface& surface, const std::function<void()>& show) {
  AttachSurface(&surface);
  try {
    DoPaint();
  } catch (...) {
    AttachSurface(nullptr);
    show();
    throw;
  }
  AttachSurface(nullptr);
  // Outside the try, so a show that throws is not called a second time.
  show();
}

void TForm::DoKeyDown(std::uint16_t key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(*this, key, shift);
}

void TForm::DoMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TForm::DoMouseMove(TShiftState shift, std::int32_t x, std::int32_t y) {
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}

void TForm::AddTimer(TTimer* timer) {
  timers_.push_back(timer);
}

void TForm::RemoveTimer(TTimer* timer) noexcept {
  // Drops each entry equal to timer; iterators into Timers() do not survive this.
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

}  // namespace ssaver
