// ssaver-pack install-saver SHOW: registers a bound show with XScreenSaver
// for the current user, as one entry "/abs/SHOW --root" at the end of the
// programs list in ~/.xscreensaver. The file is made when missing; every other
// line stays as it was, the previous file is kept as ~/.xscreensaver.bak, and
// registering a show twice changes nothing.
#pragma once

#include <string>
#include <vector>

namespace ssaver::tools {

// The command; words are its arguments after "install-saver".
int InstallSaver(const std::vector<std::string>& words);

// The text of a ~/.xscreensaver file (empty when missing) with the command
// added to its programs list, and whether anything changed: nothing does when
// an entry (enabled or not) already runs the same program.
struct TProgramsEdit {
  std::string text;
  bool changed = false;
};
TProgramsEdit AddXScreenSaverProgram(const std::string& file, const std::string& program,
                                     const std::string& arguments);

// A path as one word for the shell the daemon runs commands with.
std::string ShellQuote(const std::string& word);

}  // namespace ssaver::tools
