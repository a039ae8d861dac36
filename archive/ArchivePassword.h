// The ArchivePassword setting: the password the screen saver and ssaver-pack
// use for encrypted entries unless told otherwise. Its default is baked in at
// build time (CMake option SSAVER_ARCHIVE_PASSWORD); the environment variable
// SSAVER_ARCHIVE_PASSWORD overrides it at run time, an empty value counting as
// unset. Never log or show it.
#pragma once

#include <string>

namespace ssaver {

// The setting, resolved on the first call and wiped at exit.
const std::string& ArchivePassword();

// The rule ArchivePassword follows, given the environment variable's value
// (nullptr when unset).
std::string ChooseArchivePassword(const char* environmentValue);

}  // namespace ssaver
