#include "tools/pack/PictureFitting.h"

#include <cstdlib>

#include "platform/Exception.h"
#include "platform/ScreenSize.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

FitBox ParseFitBox(const std::string& text) {
  if (text == "screen") {
    const std::optional<ScreenSize> screen = CurrentScreenSize();
    if (!screen) throw Exception("--fit screen needs a display, and none answers");
    return {screen->width, screen->height};
  }
  const std::size_t x = text.find('x');
  const auto number = [&](const std::string& digits) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return 0;
    }
    return std::atoi(digits.c_str());
  };
  if (x != std::string::npos) {
    const FitBox box{number(text.substr(0, x)), number(text.substr(x + 1))};
    if (box.width > 0 && box.height > 0) return box;
  }
  throw UsageError("--fit takes WIDTHxHEIGHT (for example 1920x1080) or screen, not " + text);
}

ProcessedPicture ProcessPicture(std::span<const std::byte>, const std::string&,
                                const PictureProcessing& processing) {
  if (!processing.Any()) return {};
  throw Exception("--fit and --orient are not available yet");
}

}  // namespace ssaver::tools
