/*
 * Carries one form from its create event through the message loop to its destroy event. Run opens
 * or adopts a window, and RunLoop then repeats one round: wait, drain the events, fire the due
 * timers, paint if needed. The form's event handlers and the painting run inside Guarded, which
 * passes what they throw to HandleException, so the round goes on. A close request is checked
 * between the steps and ends the loop early. The policy must be set before Run, since it decides
 * the window, the input and the error box.
 */
#include "toolkit/Application.h"

#include <algorithm>
#include <climits>

#include "platform/ReportLine.h"
#include "platform/System.h"
#include "toolkit/HostWindow.h"
#include "toolkit/NativeWindow.h"
#include "toolkit/Timer.h"

namespace ssaver {

TApplication Application;

namespace {

bool IsInput(TWindowEvent::Kind kind) {
  return kind == TWindowEvent::Kind::KeyDown || kind == TWindowEvent::Kind::MouseDown ||
         kind == TWindowEvent::Kind::MouseMove;
}

}  // namespace

std::string ApplicationTitleFromPath(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparators);
  std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
  // The cut is at the first dot, so "show.v2.scr" gives "show" and a name that starts with a dot
  // gives an empty title.
  title = title.substr(0, title.find('.'));
  for (std::size_t i = 1; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(std::string programPath) {
  programName_ = std::move(programPath);
  PrepareProcessForToolkit();
}

std::string TApplication::Title() const {
  if (!title_.empty()) return title_;
  const std::string& path = RunningExecutablePath();
  return ApplicationTitleFromPath(path.empty() ? programName_ : path);
}

void TApplication::HandleException(const std::exception& error) {
  // Comes before the EAbort test, so even a silent abort in the middle of a drag gives the mouse
  // back.
  ReleaseMouseCapture();
  if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
  const auto* own = dynamic_cast<const Exception*>(&error);
  const std::string text = ReportText(own != nullptr ? own->Message() : error.what());
  const std::string title = Title();
  WriteReportLine(own != nullptr && !own->Subject().empty() ? title + ": " + own->Subject() : title,
                  text);
  // A host's log keeps the line; a box would open a window over the host's.
  if (!policy_.ReportsInBox) return;
  if (errorBox_) {
    errorBox_(title, text);
  } else {
    ShowErrorBox(title, text, window_);
  }
}

template <class Action>
void TApplication::Guarded(Action&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    HandleException(error);
  } catch (...) {
    // A thrown value that is no std::exception has no text of its own, so it is wrapped to take
    // the same path.
    HandleException(Exception("Unknown exception"));
  }
}

void TApplication::AdoptMainForm(std::unique_ptr<TForm> form, std::function<void()> forget) {
  DestroyMainForm();
  mainForm_ = std::move(form);
  forgetMainForm_ = std::move(forget);
  // The form and its forget callback are stored first, so MainForm() already answers during the
  // create event.
  Guarded([this] { mainForm_->DoCreate(); });
}

void TApplication::DestroyMainForm() {
  if (!mainForm_) return;
  // The destroy event runs while the form is still whole and owned; only then is it freed and the
  // caller's pointer cleared.
  Guarded([this] { mainForm_->DoDestroy(); });
  mainForm_.reset();
  if (forgetMainForm_) forgetMainForm_();
  forgetMainForm_ = nullptr;
}

void TApplication::Run() {
  if (!mainForm_) return;
  try {
    if (policy_.HostWindow) {
      const std::unique_ptr<TNativeWindow> window =
          AdoptHostWindow(*mainForm_, *policy_.HostWindow);
      RunLoop(*window);
    } else {
      const std::unique_ptr<TNativeWindow> window = OpenMainWindow(*mainForm_);
      window_ = window.get();
      RunLoop(*window);
      // Cleared while the window still exists, because window is destroyed at the end of this
      // block.
      window_ = nullptr;
    }
  } catch (const EDisplayError& error) {
    // The throw may have skipped the reset above, and unwinding has already destroyed the window.
    window_ = nullptr;
    // No display, so no box either: the line on standard error is all.
    WriteReportLine(Title(), ReportText(error.Message()));
    exitCode_ = 1;
  }
  // Both window variables are out of scope by now, so the window goes before the form it was made
  // for. This also runs after a display error.
  DestroyMainForm();
}

void TApplication::RunLoop(TNativeWindow& window) {
  TForm& form = *mainForm_;
  bool paintDue = true;
  while (!form.CloseRequested()) {
    // Sleep until an event comes or the next tick is due.
    int timeout = -1;
    // A pending paint must not wait, so events are only polled. Otherwise the nearest timer sets
    // the limit: at 1000, timers due at 1040 and 1100 give 40. With no timer due, -1 waits for an
    // event alone.
    if (paintDue) {
      timeout = 0;
    } else {
      const std::uint64_t now = ToolkitClockMilliseconds();
      for (const TTimer* timer : form.Timers()) {
        const auto due = timer->DueAt();
        if (!due) continue;
        // The times are unsigned, so an overdue timer must give 0 here; the subtraction would wrap
        // to a huge wait.
        const std::uint64_t wait = *due > now ? *due - now : 0;
        const int ms = static_cast<int>(std::min<std::uint64_t>(wait, INT_MAX));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
      }
    }

    TWindowEvent event;
    bool have = window.WaitEvent(timeout, event);
    // The queue is emptied before painting, so a burst of resizes and exposures costs one paint.
    while (have && !form.CloseRequested()) {
      // A host owns the input and decides when we stop.
      if (!policy_.InputReachesForm && IsInput(event.kind)) event.kind = TWindowEvent::Kind::None;
      switch (event.kind) {
        case TWindowEvent::Kind::Quit:
          form.Close();
          break;
        case TWindowEvent::Kind::KeyDown:
          Guarded([&] { form.DoKeyDown(event.key, event.shift); });
          break;
        case TWindowEvent::Kind::MouseDown:
          Guarded([&] { form.DoMouseDown(event.button, event.shift, event.x, event.y); });
          break;
        case TWindowEvent::Kind::MouseMove:
          Guarded([&] { form.DoMouseMove(event.shift, event.x, event.y); });
          break;
        case TWindowEvent::Kind::Resized:
          form.SetSize(event.x, event.y);
          paintDue = true;
          break;
        case TWindowEvent::Kind::Exposed:
          paintDue = true;
          break;
        case TWindowEvent::Kind::None:
          break;
      }
      have = window.PollEvent(event);
    }
    if (form.CloseRequested()) break;

    // Copied: a handler may add or free timers.
    const std::vector<TTimer*> timers = form.Timers();
    const std::uint64_t now = ToolkitClockMilliseconds();
    for (TTimer* timer : timers) {
      if (form.CloseRequested()) break;
      if (timer->TakeDue(now)) Guarded([timer] { timer->DoTimer(); });
    }
    if (form.CloseRequested()) break;

    // Asked after the timers, so what a tick invalidates is painted in the same round.
    if (form.TakeInvalidate()) paintDue = true;
    if (paintDue) {
      // Cleared before painting, so a paint that throws is not repeated until something asks for a
      // new one.
      paintDue = false;
      Guarded([&window] { window.Paint(); });
    }
  }
}

}  // namespace ssaver
