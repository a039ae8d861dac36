// The ArchivePassword setting: the password the screen saver and ssaver-pack
// use for encrypted entries unless told otherwise. The first of these that
// gives one wins:
//   1. the environment variable SSAVER_ARCHIVE_PASSWORD, an empty value
//      counting as unset;
//   2. the password file $XDG_CONFIG_HOME/ssaver/password (XDG_CONFIG_HOME
//      unset, empty or relative: ~/.config), its bytes less one trailing
//      "\n" or "\r\n"; hosts that pass the saver a filtered environment still
//      reach it. It is used only when it is a regular file owned by the user
//      that neither group nor others may read or write; otherwise (also for
//      a link that leads nowhere) the setting fails, saying why, rather than
//      quietly falling back to a weaker password;
//   3. the default baked in at build time (CMake option SSAVER_ARCHIVE_PASSWORD).
// Never log or show it.
#pragma once

#include <string>

#include "archive/PLExcept.h"
#include "platform/SecureWipe.h"

namespace ssaver {

// The setting, resolved on the first call and wiped at exit. Raises
// EArchivePasswordFile on every call when the password file was refused.
const std::string& ArchivePassword();

// Where the password file is looked for, given XDG_CONFIG_HOME's value
// (nullptr when unset) and the home folder.
std::string ArchivePasswordFilePath(const char* configHome, const std::string& home);

// The rule ArchivePassword follows, given the environment variable's value
// (nullptr when unset) and the password file's path.
SecretString ChooseArchivePassword(const char* environmentValue, const std::string& filePath);

}  // namespace ssaver
