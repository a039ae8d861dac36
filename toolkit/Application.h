// TApplication: the process's one application object. It holds the command
// line, creates the main form, runs the message loop until the main form
// closes, and reports exceptions that leave an event handler.
//
// Default exception reporting: an EAbort is not reported; any other exception
// is shown in a modal error box with an OK button, titled with Title(), and
// written as one line "Title: message" to standard error so that a screen
// saver started by a session leaves a trace in its log. Then the program goes
// on where it was. Only one box is open at a time: the loop waits for it.
//
// SIGTERM and SIGINT end the process at once, in every state, a box included.
//
// How the loop runs is one policy chosen before Run (TRunPolicy): which
// window, whether input reaches the form, where reports go. A host (a
// screen-saver daemon, a lock screen, a preview) hands over a window of its
// own: then no window of ours is opened, input never reaches the form (the
// host owns it and decides when to stop), the form follows the window's
// size, the loop ends quietly when the window goes away, and reports go to
// standard error only: no box.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "toolkit/Form.h"
#include "toolkit/RunPolicy.h"

namespace ssaver {

// The silent exception: it unwinds a handler and is reported nowhere.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// The default application title for an executable path: its file name
// without folders, cut at the first ".", every byte after the first in ASCII
// lower case (SLIDES.SCR gives Slides).
std::string ApplicationTitleFromPath(const std::string& path);

class TNativeWindow;

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Sets up the process for the loop. programPath (argv[0]) names reports
  // when the running executable's own path cannot be had. The command line
  // is the show policy's to read, not the application's.
  void Initialize(std::string programPath);

  // Chosen once, before Run.
  void SetRunPolicy(const TRunPolicy& policy) { policy_ = policy; }
  const TRunPolicy& RunPolicy() const noexcept { return policy_; }

  // The title of reports: set by SetTitle, else from the executable's name.
  std::string Title() const;
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Creates the main form from its description (made with arguments),
  // points reference at it and raises its create event; what the event
  // throws is reported, and the form is kept all the same.
  template <class TFormClass, class... Arguments>
  void CreateForm(TFormClass*& reference, Arguments&&... arguments) {
    auto form = std::make_unique<TFormClass>(std::forward<Arguments>(arguments)...);
    reference = form.get();
    AdoptMainForm(std::move(form), [&reference] { reference = nullptr; });
  }
  TForm* MainForm() const noexcept { return mainForm_.get(); }

  // Shows the main form covering the screen and runs the message loop until
  // it closes; then raises its destroy event and frees it.
  void Run();
  // 0, or 1 when the loop could not run (no display, no usable host window).
  int ExitCode() const noexcept { return exitCode_; }

  // The default exception reporting.
  void HandleException(const std::exception& error);

  // Where reports are shown; by default the error box. Tests put a recorder here.
  using TErrorBox = std::function<void(const std::string& title, const std::string& text)>;
  void SetErrorBox(TErrorBox box) { errorBox_ = std::move(box); }

 private:
  void AdoptMainForm(std::unique_ptr<TForm> form, std::function<void()> forget);
  void RunLoop(TNativeWindow& window);
  template <class Action>
  void Guarded(Action&& action);
  void DestroyMainForm();

  std::string programName_;
  std::string title_;
  std::unique_ptr<TForm> mainForm_;
  std::function<void()> forgetMainForm_;
  TNativeWindow* window_ = nullptr;  // the parent of boxes, when the window is ours
  TRunPolicy policy_;
  TErrorBox errorBox_;
  int exitCode_ = 0;
};

extern TApplication Application;

}  // namespace ssaver
