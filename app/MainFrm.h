// The slideshow window. Its policy (ShowPolicy.h) is chosen before it is
// made; its create event, in slideshow mode, reads the show's own settings,
// loads the catalogue of the archive bound to the executable and arms a
// one-second timer. Each tick shows the next pictures (one per monitor, the
// same one on each or consecutive ones) in the show's order, composed into a
// frame of the whole window, and the timer then waits the settings'
// duration. The next frame is prepared on a worker thread (extracted,
// decoded, placed and composed) as soon as the last change is on screen, so
// that a tick only swaps frames; with a fade, frames blended from the old to
// the new are painted until the fade ends, and nothing else is drawn or
// wakes until the next tick. At most one frame is prepared ahead; a tick
// whose frame is not ready, or was prepared for other pictures, monitors or
// settings, waits for its own. Any key, any click, or a mouse
// movement of more than 5 pixels between two movement events closes the
// window, which ends the program.
//
// Nothing is caught here: a failure leaves its handler and is reported by
// the toolkit, one found while preparing ahead at the tick where its picture
// is due. A failed tick keeps PictureIndex, so the same entry is tried again.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/PictureDeck.h"
#include "app/ShowPolicy.h"
#include "archive/Pelican.h"
#include "archive/ShowSettings.h"
#include "toolkit/Form.h"
#include "toolkit/Frame.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Timer.h"
#include "toolkit/WorkerThread.h"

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
  // Until the frame being prepared ahead, if any, is ready (its failure is
  // kept for its tick).
  void AwaitPrepared();

 private:
  // What a prepared frame shows, and on what: it is swapped in only for the
  // very same.
  struct TNextKey {
    std::vector<std::int32_t> Entries;  // one per monitor
    std::vector<std::string> Names;
    std::vector<std::int32_t> Read;  // the entry read for each: the first of its name
    std::vector<TRect> Monitors;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TResolvedSettings Settings;
    bool operator==(const TNextKey& other) const;
  };

  // A PictureIndex past the round's end, where the last tick left it,
  // continues in the next round; one set from elsewhere starts at 0.
  void StartRoundIfDue();
  // The frame for the pictures at position (past the round's end: in the
  // rounds after it) on the window as it is now.
  TNextKey KeyAt(std::int64_t position);
  // Starts the worker on the frame for key, unless it is on it already.
  void PrepareAhead(TNextKey key);
  // On the worker: composes next_ from nextImages_; raises as a tick does.
  void Prepare(const TNextKey& key);
  // Waits for the worker, its failure dropped (before the reader changes).
  void Settle() noexcept;

  TPictureDeck& Deck();
  // Bottom-left of the monitor's part of the frame.
  void DrawCaption(TCanvas& monitor, const std::string& text);
  void FadeTimerTimer();

  TTimer fadeTimer_;
  std::unique_ptr<TPictureDeck> deck_;
  // For each entry, the entry read for it (TFileList::FirstEntriesByName),
  // resolved with the deck.
  std::vector<std::int32_t> firstByName_;
  std::vector<std::unique_ptr<TJPEGImage>> others_;  // the other monitors' pictures
  TFrame shown_, next_, previous_;
  std::int32_t advancedTo_ = -1;
  // The worker's: what it prepares and what it prepares it with.
  TNextKey nextKey_;
  std::vector<std::unique_ptr<TJPEGImage>> nextImages_;
  // A frame for nextKey_ is under way or ready, and no tick took it yet.
  bool nextStarted_ = false;
  std::exception_ptr nextFailure_;  // what preparing it met, for its tick
  bool fading_ = false;
  bool captionsDrawable_ = true;
  std::uint64_t fadeStart_ = 0;
  // Last, so that it ends before anything its job uses.
  TWorkerThread worker_;
};

}  // namespace ssaver
