// The slideshow window. Its policy (ShowPolicy.h) is chosen before it is
// made; its create event, in slideshow mode, reads the show's own settings,
// loads the catalogue of the archive bound to the executable and arms a
// one-second timer. Each tick shows the next pictures (one per monitor, the
// same one on each or consecutive ones) in the show's order, composed into a
// frame of the whole window, and the timer then waits the settings'
// duration. The next frame is prepared as soon as the last change is on
// screen, so that a tick only swaps frames; with a fade, frames blended from
// the old to the new are painted until the fade ends, and nothing else is
// drawn or wakes until the next tick. Any key, any click, or a mouse
// movement of more than 5 pixels between two movement events closes the
// window, which ends the program.
//
// Nothing is caught here but in the preparation ahead of time: a failure
// leaves its handler and is reported by the toolkit. A failed tick keeps
// PictureIndex, so the same entry is tried again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/PictureDeck.h"
#include "app/ShowPolicy.h"
#include "archive/Pelican.h"
#include "toolkit/Form.h"
#include "toolkit/Frame.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Timer.h"

namespace ssaver {

// The caption of a picture: its entry name without the extension, the day
// it was taken (nothing when its EXIF has none), or both.
std::string CaptionText(TCaption caption, const std::string& name, const std::string& date);

class TMainForm : public TForm {
 public:
  // The form description: borderless, black, maximised, timers off.
  explicit TMainForm(TShowPolicy policy = {});
  ~TMainForm() override;

  TShowPolicy Policy;
  // In force from the create event on.
  TResolvedSettings Settings;

  TTimer Timer;
  std::unique_ptr<TExtractFromEXE> Extractor;
  // The position of the next picture in the round under way.
  std::int32_t PictureIndex = 0;
  // The first monitor's picture, last loaded.
  std::unique_ptr<TJPEGImage> Picture;
  // The last mouse-move position; 0 in either means none is held.
  std::int32_t LastMouseX = 0;
  std::int32_t LastMouseY = 0;

  void FormCreate(TObject& Sender);
  void FormDestroy(TObject& Sender);
  void TimerTimer(TObject& Sender);
  void FormPaint(TObject& Sender);
  void FormKeyDown(TObject& Sender, std::uint16_t& Key, TShiftState Shift);
  void FormMouseDown(TObject& Sender, TMouseButton Button, TShiftState Shift, std::int32_t X,
                     std::int32_t Y);
  void FormMouseMove(TObject& Sender, TShiftState Shift, std::int32_t X, std::int32_t Y);

  // Draws a picture placed in one monitor (the canvas covers just that
  // monitor): its backdrop, if any, then the picture centred.
  static void DrawPlaced(TCanvas& monitor, const TJPEGImage& picture);
  // The frame on screen, and whether a fade is under way.
  const TFrame& ShownFrame() const noexcept { return shown_; }
  bool Fading() const noexcept { return fading_; }

 private:
  // A PictureIndex past the round's end, where the last tick left it,
  // continues in the next round; one set from elsewhere starts at 0.
  void StartRoundIfDue();
  // Composes the pictures at PictureIndex into next_; raises as a tick does.
  void PrepareNext();
  bool NextIsReady() const;
  TPictureDeck& Deck();
  // Bottom-left of the monitor's part of the frame.
  void DrawCaption(TCanvas& monitor, const std::string& text);
  void FadeTimerTimer();
  void PrepareTimerTimer();

  TTimer fadeTimer_;
  TTimer prepareTimer_;
  std::unique_ptr<TPictureDeck> deck_;
  std::vector<std::unique_ptr<TJPEGImage>> others_;  // the other monitors' pictures
  TFrame shown_, next_, previous_, blend_;
  std::int32_t advancedTo_ = -1;
  bool nextReady_ = false;
  std::int32_t nextIndex_ = 0;
  std::vector<TRect> nextMonitors_;
  bool fading_ = false;
  bool captionsDrawable_ = true;
  std::uint64_t fadeStart_ = 0;
};

}  // namespace ssaver
