// The text of a picture's caption. Pure, so the browser's page shows the
// same text as the native show.
#pragma once

#include <string>

#include "archive/ShowSettings.h"

namespace ssaver {

// The caption of a picture: its entry name without the extension, the day
// it was taken (nothing when its EXIF has none), or both.
std::string CaptionText(TCaption caption, const std::string& name, const std::string& date);

}  // namespace ssaver
