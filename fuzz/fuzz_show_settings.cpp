// Any bytes as the end of a show's executable image, with and without an
// archive behind them: the settings read must be in range or refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/Pelican.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/ssaver-fuzz-settings-" +
           std::to_string(::getpid()) + ".bin";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    ssaver::TFileStream file(ScratchPath(), ssaver::FileOpen::Create, ssaver::FileShare::Exclusive);
    file.WriteBuffer(data, static_cast<std::int64_t>(size));
  }
  ssaver::TExtractFromEXE reader;
  reader.ExeFileName = ScratchPath();
  try {
    const ssaver::TShowSettings settings = reader.ReadSettings();
    if (settings.DurationMs && (*settings.DurationMs < ssaver::kMinDurationMs ||
                                *settings.DurationMs > ssaver::kMaxDurationMs)) {
      __builtin_trap();
    }
    if (settings.Placement && static_cast<int>(*settings.Placement) > 3) __builtin_trap();
    if (reader.ExecutableSizeWithoutSettings() > reader.ExecutableSize()) __builtin_trap();
    ssaver::ResolveShow(false, settings, {});
  } catch (const ssaver::Exception&) {
  }
  return 0;
}
