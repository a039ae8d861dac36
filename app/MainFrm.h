// The slideshow window, a thin form over the show's parts: its position in
// the order (ShowPosition.h), the preparer of its frames (FramePreparer.h)
// and the fade between them, on the black window that input closes
// (BlackScreenForm.h). It is made only for a slideshow run, once its policy
// (ShowPolicy.h) is chosen; its create event reads the show's own settings,
// loads the catalogue of the archive the policy names and arms a one-second
// timer. Each tick asks for the frame of the next pictures (one
// per monitor, the same one on each or consecutive ones) on the window as it
// is; the timer then waits the settings' duration. The frame is prepared
// ahead as soon as the last change is on screen, so that a tick only swaps
// frames. The UI thread never waits for one: a tick whose frame is not ready
// leaves the frame on screen until it is (a short timer looks). With a fade,
// frames blended from the old to the new are painted until the fade ends,
// and nothing else is drawn or wakes until the next tick. Input closes the
// window at every moment, as the black window's does.
//
// Nothing is caught here: a failure leaves its handler and is reported by
// the toolkit at the moment its frame is due. A frame that failed is asked
// for again at the next tick (the show stays on its pictures), except one
// that took too long to prepare (EPictureTooSlow): the show goes past it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/BlackScreenForm.h"
#include "app/FramePreparer.h"
#include "app/ShowPolicy.h"
#include "app/ShowPosition.h"
#include "archive/ShowSettings.h"
#include "toolkit/Frame.h"
#include "toolkit/Timer.h"

namespace ssaver {

class TMainForm : public TBlackScreenForm {
 public:
  // A frame's preparation may take up to preparationLimit.
  explicit TMainForm(TShowPolicy policy = {},
                     std::chrono::milliseconds preparationLimit = kPreparationLimit);
  ~TMainForm() override;

  // What the show is doing, for tests and measurements.
  const TResolvedSettings& Settings() const noexcept { return settings_; }
  // Null before a successful start.
  const TShowPosition* Position() const noexcept { return position_ ? &*position_ : nullptr; }
  // The show's ticks (the loop raises them; tests may too).
  TTimer& Timer() noexcept { return timer_; }
  // The frame on screen (its pictures, monitor 0's first; none before the
  // first), and whether a fade is under way.
  const TFrame& ShownFrame() const noexcept { return shown_.Frame; }
  const TPreparedFrame& Shown() const noexcept { return shown_; }
  bool Fading() const noexcept { return fading_; }
  // Until the frame asked for last is prepared; a frame due is then shown
  // (or its failure raised) as the loop's next look would. For tests and
  // measurements: the show itself never waits.
  void AwaitPrepared();

 private:
  void FormCreate();
  void FormDestroy();
  void TimerTimer();
  void FormPaint();
  void FadeTimerTimer();
  // Shows the frame due if it is ready; else looks again shortly.
  void ShowWhenReady();
  // The request for the frame at the show's position on the window as it is.
  TFrameRequest RequestDue();

  TShowPolicy policy_;
  std::chrono::milliseconds preparationLimit_;
  TResolvedSettings settings_;  // in force from the create event on
  TTimer timer_;
  TTimer fadeTimer_;
  TTimer readyTimer_;  // while a due frame is not ready
  std::optional<TShowPosition> position_;
  TPreparedFrame shown_;
  TFrame previous_;
  bool due_ = false;  // a tick asked for a frame that is not on screen yet
  bool fading_ = false;
  TRect fadeArea_;           // where the frames of the fade differ
  bool blendShown_ = false;  // the last paint showed a blend, not a frame
  std::uint64_t fadeStart_ = 0;
  // Last, so that it ends (stopping its worker) before the rest.
  std::unique_ptr<TFramePreparer> preparer_;
};

}  // namespace ssaver
