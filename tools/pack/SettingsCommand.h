// ssaver-pack settings SHOW [OPTIONS]: the settings a show carries. Without
// options it prints them; with them it writes the record of settings into
// SHOW's executable part (the archive's entries stay as they are), replacing
// SHOW in one step, and prints what SHOW now carries.
#pragma once

#include <string>
#include <vector>

namespace ssaver::tools {

// The command; words are its arguments after "settings".
int SettingsCommand(const std::vector<std::string>& words);

}  // namespace ssaver::tools
