// The frame preparer: makes the show's next frame away from the UI thread.
// It owns the show's archive and a worker thread; a job reads each
// monitor's entry (of entries of one name, the first), decodes the part of it the monitor shows and
// composes the frame (FrameComposer.h), and returns the frame with its pictures. The UI thread
// hands over a request and later takes the frame when it is ready; it never waits for one.
//
// Preparing is bounded in time: a frame whose preparation has used more
// than the limit of the worker's processor time gives up (the decode under
// way stops where it stands) and fails with EPictureTooSlow naming the
// picture. Processor time, so that a busy machine never has a picture
// skipped that costs little. A request replaced by another is stopped the
// same way and its frame dropped; so is the one under way when the preparer
// ends. Other failures are raised, with the picture's name as
// their subject, when the frame is taken.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameComposer.h"
#include "archive/Pelican.h"
#include "platform/Exception.h"
#include "platform/StopSignal.h"
#include "platform/WorkerThread.h"
#include "toolkit/Frame.h"
#include "picture/JPEGImage.h"

namespace ssaver {

// How much processor time a frame's preparation may take: enough for the
// largest picture allowed on a slow machine, little enough that the show
// goes on.
inline constexpr std::chrono::milliseconds kPreparationLimit{10000};

// "The picture took more than %g seconds of processor time to prepare".
class EPictureTooSlow : public Exception {
 public:
  explicit EPictureTooSlow(std::chrono::milliseconds limit);
};

// What a frame shows (catalogue indexes, one per monitor) and on what.
struct TFrameRequest {
  std::vector<std::int32_t> Entries;
  TFrameLayout Layout;
  bool operator==(const TFrameRequest&) const = default;
};

// A frame ready to show, with the pictures it was composed from (monitor
// 0's first; a monitor the size of monitor 0 showing its picture has none
// of its own).
struct TPreparedFrame {
  TFrameRequest Request;
  TFrame Frame;
  std::vector<std::unique_ptr<TJPEGImage>> Pictures;
};

class TFramePreparer {
 public:
  // Prepares from archive, whose catalogue is loaded; title starts the
  // lines said on standard error.
  TFramePreparer(std::unique_ptr<TExtractFromEXE> archive, std::string title,
                 std::chrono::milliseconds limit = kPreparationLimit);
  ~TFramePreparer();
  TFramePreparer(const TFramePreparer&) = delete;
  TFramePreparer& operator=(const TFramePreparer&) = delete;

  // The catalogue's size and names, as loaded.
  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(names_.size()); }

  // Starts preparing the frame for request, unless it is under way or ready
  // already; one under way for another request is stopped and dropped.
  void Prepare(TFrameRequest request);
  // Whether the frame for request is under way or ready, not yet taken.
  bool Has(const TFrameRequest& request) const;
  // The frame asked for last, once ready; nothing while it is under way or
  // when none was asked for. A failed preparation is raised here, once.
  std::optional<TPreparedFrame> TakeIfReady();
  // Until the frame asked for last is ready or failed (for tests and
  // measurements: the show never waits).
  void WaitUntilReady() const;
  // Takes back a frame no longer shown: its memory serves the next ones.
  void Recycle(TPreparedFrame&& done);

 private:
  // On the worker.
  TPreparedFrame Run(TFrameRequest request, std::vector<std::unique_ptr<TJPEGImage>> pictures,
                     TFrame frame, const TStopSignal& stop);

  std::unique_ptr<TExtractFromEXE> archive_;  // the worker's alone
  std::vector<std::string> names_;            // read by both, never changed
  std::vector<std::int32_t> read_;            // the entry read for each, never changed
  TFrameComposer composer_;                   // the worker's alone
  std::chrono::milliseconds limit_;

  // The UI thread's: the request under way, its stop signal and its result.
  TFrameRequest request_;
  std::shared_ptr<TStopSignal> stop_;
  std::future<TPreparedFrame> next_;
  // Memory of frames shown before, for the next jobs.
  std::vector<std::unique_ptr<TJPEGImage>> sparePictures_;
  std::vector<TFrame> spareFrames_;

  // Last, so that it ends before anything its jobs use.
  TWorkerThread worker_;
};

}  // namespace ssaver
