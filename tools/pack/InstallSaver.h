// ssaver-pack install-saver SHOW: registers a bound show with XScreenSaver
// for the current user, as one entry "/abs/SHOW --root" at the end of the
// programs list in ~/.xscreensaver, and selects it (mode one). The file is
// made when missing; every other line stays as it was, the previous file is
// kept as ~/.xscreensaver.bak, and registering a show twice adds nothing.
// With --host mate: the show and its entry where MATE's screen saver looks.
#pragma once

#include <string>
#include <vector>

namespace ssaver::tools {

// The bound show words names (its only word), as an absolute path; refused
// unless it is an executable regular file that shows pictures.
std::string CheckedShow(const std::vector<std::string>& words);

// XScreenSaver: words are the command's operands; select also makes the
// show the one the daemon runs (else the entry is only added).
int InstallSaver(const std::vector<std::string>& words, bool select);

// MATE: the show as PREFIX/lib/mate-screensaver/mate-screensaver/ssaver-show
// and the entry PREFIX/share/applications/screensavers/ssaver.desktop (prefix
// by default /usr); select runs the gsettings commands that choose it, which
// are printed otherwise.
int InstallMateSaver(const std::vector<std::string>& words, const std::string* prefix, bool select);

// The text of a ~/.xscreensaver file (empty when missing) with the command
// added to its programs list, and whether anything changed: nothing does when
// an entry (enabled or not) already runs the same program. index is that
// entry's number as the daemon counts the list's entries: from 0, disabled
// ones included.
struct TProgramsEdit {
  std::string text;
  bool changed = false;
  std::size_t index = 0;
};
TProgramsEdit AddXScreenSaverProgram(const std::string& file, const std::string& program,
                                     const std::string& arguments);

// The text of a ~/.xscreensaver file with "mode: one" and "selected: index"
// (each replacing its line, else added at the end), and whether it changed.
TProgramsEdit SelectXScreenSaverProgram(const std::string& file, std::size_t index);

// A path as one word for the shell the daemon runs commands with.
std::string ShellQuote(const std::string& word);

}  // namespace ssaver::tools
