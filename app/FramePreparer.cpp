/*
 * Prepares frames on a worker thread and hands each back through a future. Prepare moves spare
 * pictures and a spare frame into a job, Run reads, decodes and composes there, and TakeIfReady
 * delivers the result or rethrows the job's failure. The job shares a stop signal with the UI
 * side. Recycle refills the spares that later jobs draw on.
 */
#include "app/FramePreparer.h"

#include <span>
#include <utility>

#include "archive/ArchivePassword.h"
#include "platform/Format.h"
#include "platform/NameEscaping.h"

namespace ssaver {

EPictureTooSlow::EPictureTooSlow(std::chrono::milliseconds limit)
    : Exception(FormatText("The picture took more than %g seconds of processor time to prepare",
                           static_cast<double>(limit.count()) / 1000)) {}

TFramePreparer::TFramePreparer(std::unique_ptr<TExtractFromEXE> archive, std::string title,
                               std::chrono::milliseconds limit)
    : archive_(std::move(archive)), composer_(std::move(title)), limit_(limit) {
  for (std::int32_t i = 0; i < archive_->FileList().Count(); ++i) {
    names_.push_back(archive_->FileList()[i].Name);
  }
  // Two entries of one name both show the first: resolved once, here.
  read_ = archive_->FileList().FirstEntriesByName();
}

// The signal is raised before the members are destroyed, so a job under way can give up early.
TFramePreparer::~TFramePreparer() {
  if (stop_) stop_->Stop();
}

bool TFramePreparer::Has(const TFrameRequest& request) const {
  // Taking a result leaves next_ invalid, so the same request can be prepared again afterwards,
  // even if it failed.
  return next_.valid() && request_ == request;
}

void TFramePreparer::Prepare(TFrameRequest request) {
  if (Has(request)) return;
  if (stop_) stop_->Stop();
  // Each job has its own signal, so stopping the old job leaves the new one alone; shared
  // ownership keeps it alive after stop_ is replaced.
  stop_ = std::make_shared<TStopSignal>(limit_);
  request_ = request;
  std::vector<std::unique_ptr<TJPEGImage>> pictures = std::move(sparePictures_);
  sparePictures_.clear();
  TFrame frame;
  if (!spareFrames_.empty()) {
    frame.Swap(spareFrames_.back());
    spareFrames_.pop_back();
  }
  next_ = worker_.Start([this, request = std::move(request), pictures = std::move(pictures),
                         frame = std::move(frame), stop = stop_]() mutable {
    stop->Begin();
    return Run(std::move(request), std::move(pictures), std::move(frame), *stop);
  });
}

std::optional<TPreparedFrame> TFramePreparer::TakeIfReady() {
  if (!IsReady(next_)) return std::nullopt;
  stop_.reset();
  return next_.get();
}

void TFramePreparer::WaitUntilReady() const {
  if (next_.valid()) next_.wait();
}

void TFramePreparer::Recycle(TPreparedFrame&& done) {
  for (std::unique_ptr<TJPEGImage>& picture : done.Pictures) {
    if (picture) sparePictures_.push_back(std::move(picture));
  }
  // What comes back may be empty, as when the first frame shown replaces nothing.
  if (!done.Frame.Empty()) {
    spareFrames_.emplace_back();
    spareFrames_.back().Swap(done.Frame);
  }
}

TPreparedFrame TFramePreparer::Run(TFrameRequest request,
                                   std::vector<std::unique_ptr<TJPEGImage>> pictures, TFrame frame,
                                   const TStopSignal& stop) {
  const TFrameLayout& layout = request.Layout;
  const std::vector<TRect>& monitors = layout.Monitors;
  std::vector<const TJPEGImage*> shown(monitors.size(), nullptr);
  std::vector<std::string> names;
  std::size_t used = 0;
  // Everything is loaded before anything is composed: a failure leaves the
  // frame unused.
  for (std::size_t m = 0; m < monitors.size(); ++m) {
    const TRect& rect = monitors[m];
    const auto entry = static_cast<std::size_t>(request.Entries[m]);
    const std::string& name = names_.at(entry);
    names.push_back(name);
    // Another monitor of the same size showing the same picture shares it.
    if (m > 0 && request.Entries[m] == request.Entries[0] && rect.Width == monitors[0].Width &&
        rect.Height == monitors[0].Height) {
      // Only monitor 0 is compared: if monitors 1 and 2 match each other but not it, each decodes
      // its own copy.
      shown[m] = shown[0];
      continue;
    }
    // Growing the vector moves only the owning pointers, so the addresses already in shown stay
    // valid.
    if (used == pictures.size()) pictures.push_back(std::make_unique<TJPEGImage>());
    TJPEGImage& picture = *pictures[used++];
    try {
      if (stop.Stopped()) throw EPictureTooSlow(limit_);
      // The password setting is asked only for an encrypted entry.
      const std::vector<std::byte> bytes =
          archive_->ReadEntry(archive_->FileList()[read_.at(entry)], ArchivePassword);
      // Only what the monitor shows is decoded.
      picture.SetViewport(rect.Width, rect.Height, layout.Placement);
      picture.LoadFromBytes(bytes, &stop);
    } catch (Exception& error) {
      // The report line names the picture; the message stays as it is.
      if (stop.OverBudget()) {
        // Once the budget is spent, this type replaces whatever error arrived, because the form
        // skips a picture only on EPictureTooSlow.
        EPictureTooSlow slow(limit_);
        slow.SetSubject(EscapeName(name));
        throw slow;
      }
      if (error.Subject().empty()) error.SetSubject(EscapeName(name));
      throw;
    }
    shown[m] = &picture;
  }
  // Spares this frame did not need are freed here.
  pictures.resize(used);
  composer_.Compose(layout, shown, names, frame);
  return {std::move(request), std::move(frame), std::move(pictures)};
}

}  // namespace ssaver
