// The base executable a show is bound onto: the screen saver of the platform
// the show is for, found beside the tool or where a package installs it.
#pragma once

#include <string>
#include <vector>

namespace ssaver::tools {

enum class TShowPlatform { Linux, Windows };

// "linux" or "windows"; anything else is a usage error.
TShowPlatform ShowPlatformNamed(const std::string& name);

// The platform the tool itself runs on: a show for it by default.
TShowPlatform ToolPlatform();

// Where the platform's base is looked for, in this order: the screen saver
// beside the tool (named as the build and the zip name it), then the places a
// package installs it on this platform.
std::vector<std::string> BasePlaces(TShowPlatform platform, const std::string& toolFolder);

// The first of places that is a file. None: "no Windows base found (looked
// for A and B); use --base EXE".
std::string FirstBase(TShowPlatform platform, const std::vector<std::string>& places);

// The places a package of the tool puts the platform's base (platform file).
std::vector<std::string> InstalledBases(TShowPlatform platform);

// The kind of program image a file's first bytes announce: ELF ("\x7F" "ELF")
// or PE ("MZ" and, where its header says, "PE\0\0"). Raises EFOpenError when
// path cannot be read.
enum class TExecutableFormat { None, Elf, Pe };
TExecutableFormat ExecutableFormatOf(const std::string& path);

// Refuses a base that is not a program of platform (PE for Windows, ELF for
// Linux): "BASE is not a Windows executable (PE): a show for Windows is bound
// onto one". A show bound onto anything else could never start there.
void CheckBaseFor(TShowPlatform platform, const std::string& base);

}  // namespace ssaver::tools
