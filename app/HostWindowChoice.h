// Which host window, if any, the show is to run in; each platform's hosts
// name it in their own way (HostWindowChoice_<platform>.cpp).
//  - X: the screen-saver hosts (daemons, lock screens, settings previews)
//    make the window and name it in the environment variable
//    XSCREENSAVER_WINDOW, in hex ("0x600008") or in decimal ("4194305"); a
//    preview also passes "--window-id ID" (or "-window-id ID",
//    "--window-id=ID"), which takes precedence. Other arguments ("-root",
//    "--root") say nothing here.
//  - Windows: the settings dialog's preview passes "/p HWND" or "/p:HWND"
//    (the letter in either case, "-" for "/"; the handle in decimal). That is
//    a departure from the run-mode rule, which sends "/p" to the black
//    full-screen window: it would cover the whole screen from inside the
//    dialog. No variable is read there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "toolkit/Application.h"

namespace ssaver {

// A window id that is not a number, is 0 or takes more than 32 bits.
class EHostWindowError : public Exception {
  using Exception::Exception;
};

// The host window named by the arguments or else by the variable's value
// (nullptr or empty: unset; not read on Windows); nothing when neither names
// one.
std::optional<THostWindowId> ChooseHostWindow(const std::vector<std::string>& arguments,
                                              const char* environmentValue);

// A window id as hosts write it: decimal, or hex after "0x"/"0X" (octal
// after a leading 0, as the C library reads it), from 1 to 0xFFFFFFFF.
// Raises EHostWindowError naming where it came from.
THostWindowId ParseHostWindowId(const std::string& text, const std::string& source);

}  // namespace ssaver
