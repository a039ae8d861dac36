// Any bytes appended to a small executable: load the catalogue, then extract
// every entry with the default password and with a wrong one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/ArchivePassword.h"
#include "archive/Pelican.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/ssaver-fuzz-archive-" +
           std::to_string(::getpid()) + ".bin";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char kExecutable[] =
      "\x7f"
      "ELF not really an executable, just its stand-in";
  {
    ssaver::TFileStream file(ScratchPath(), ssaver::FileOpen::Create, ssaver::FileShare::Exclusive);
    file.WriteBuffer(kExecutable, sizeof kExecutable - 1);
    file.WriteBuffer(data, static_cast<std::int64_t>(size));
  }
  ssaver::TExtractFromEXE reader;
  reader.ExeFileName = ScratchPath();
  try {
    reader.LoadCatalogue();
  } catch (const ssaver::Exception&) {
    if (reader.FileList().Count() != 0) __builtin_trap();
    return 0;
  }
  const std::string passwords[] = {ssaver::ArchivePassword(), "wrong password"};
  for (std::int32_t i = 0; i < reader.FileList().Count(); ++i) {
    for (const std::string& password : passwords) {
      ssaver::TMemoryStream out;
      try {
        reader.ExtractFile(reader.FileList()[i].Name, out, password);
        if (out.Position() != 0) __builtin_trap();
      } catch (const ssaver::Exception&) {
      }
    }
  }
  return 0;
}
