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

}  // namespace ssaver::tools
