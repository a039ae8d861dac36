// The show's policy, chosen once at start from the command line, the
// environment and the show's own settings: which window (our own over every
// monitor, or a host's), whether input ends the show, where reports go, and
// the settings (placement, timing, fade, order, caption, monitors).
//  - Standing alone: our own window, input ends the show, reports in a box
//    and on standard error, pictures at natural size by default.
//  - In a host's window (HostWindowChoice.h): the host's input and screen,
//    reports on standard error only, pictures fitted by default.
// The window is chosen first, so a settings error found on the way is
// reported where this run reports. The run mode (IsSlideshowMode) is decided
// on the arguments left once the settings' options are taken out; a host's
// window always gets the slideshow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/ShowSettings.h"
#include "toolkit/Application.h"

namespace ssaver {

struct TShowPolicy {
  TRunPolicy Run;
  // A slideshow (MainFrm.h); otherwise the black window alone (BlackScreenForm.h).
  bool Slideshow = true;
  // What the command line set; the show's record fills in under it.
  TShowSettings CommandLine;
  // The file that carries the show's archive; empty: the running executable.
  std::string ArchivePath;
  // Why the show cannot run with the command line's settings; reported by
  // Run's route, and then no show starts.
  std::optional<ESettingsError> SettingsError;

  // The placement when no source sets one.
  TPlacement DefaultPlacement() const { return Resolve({}).Placement; }
  // The settings in force over the show's own: raises ESettingsError.
  TResolvedSettings Resolve(const TShowSettings& showsOwn) const {
    return ResolveShow(Run.HostWindow.has_value(), showsOwn, CommandLine);
  }
};

// Slideshow mode: no argument, or exactly one that is "/s", "s" or "-s" after
// ASCII lower-casing.
bool IsSlideshowMode(const std::vector<std::string>& arguments);

// Takes the settings' options (SettingRows) out of arguments, in any
// position: "--duration S", "--shuffle", "--no-shuffle", also as
// "--name=value"; the last of each wins. What is left keeps its order.
// Raises ESettingsError for a bad or missing value.
TShowSettings TakeSettingsOptions(std::vector<std::string>& arguments);

// The policy for a command line (the arguments after the program's path) and
// the value of XSCREENSAVER_WINDOW (nullptr when unset). A setting's bad
// value (also a fade longer than half the duration the command line sets) is
// carried in SettingsError; a host window that cannot be followed raises
// EHostWindowError, unless the settings are bad too: then Run reports on
// standard error only, as a host's run does.
TShowPolicy ChooseShowPolicy(const std::vector<std::string>& arguments, const char* hostVariable);

}  // namespace ssaver
