/*
 * Finds the executable a show is bound onto and checks that it suits the platform. BasePlaces
 * lists the candidate paths and FirstBase picks the first that is a regular file, without looking
 * inside; CheckBaseFor is what reads the contents, through ExecutableFormatOf.
 */
#include "tools/pack/ShowBase.h"

#include <array>
#include <cstring>

#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/NameEscaping.h"
#include "platform/Streams.h"
#include "platform/System.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

TShowPlatform ShowPlatformNamed(const std::string& name) {
  if (name == "linux") return TShowPlatform::Linux;
  if (name == "windows") return TShowPlatform::Windows;
  throw UsageError("--for takes linux or windows, not \"" + EscapeName(name) + "\"");
}

std::vector<std::string> BasePlaces(TShowPlatform platform, const std::string& toolFolder) {
  // The names the build gives the screen saver and the zip keeps beside the tools.
  const char* name = platform == TShowPlatform::Windows ? "ssaver.scr" : "ssaver";
  std::vector<std::string> places = {toolFolder + kPathSeparators[0] + name};
  for (const std::string& installed : InstalledBases(platform)) {
    // A tool that is itself installed would otherwise name its own folder twice in FirstBase's
    // message.
    if (installed != places.front()) places.push_back(installed);
  }
  return places;
}

std::string FirstBase(TShowPlatform platform, const std::vector<std::string>& places) {
  std::string looked;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (GetFileInfo(places[i]).kind == FileKind::Regular) return places[i];
    // Builds the list for the message: three places read "A, B and C", two "A and B".
    if (i > 0) looked += i + 1 == places.size() ? " and " : ", ";
    looked += EscapeText(places[i]);
  }
  throw Exception(std::string("no ") + (platform == TShowPlatform::Windows ? "Windows" : "Linux") +
                  " base found (looked for " + looked + "); use --base EXE");
}

TExecutableFormat ExecutableFormatOf(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  std::array<std::uint8_t, 64> head{};
  const std::int64_t got = file.Read(head.data(), head.size());
  // The literal is split because "\x7FE" would be read as one hex escape, E being a hex digit.
  if (got >= 4 && std::memcmp(head.data(),
                              "\x7F"
                              "ELF",
                              4) == 0)
    return TExecutableFormat::Elf;
  // A PE file must fill the whole 64-byte DOS header, whereas four bytes are enough for ELF.
  if (got < static_cast<std::int64_t>(head.size()) || head[0] != 'M' || head[1] != 'Z') {
    return TExecutableFormat::None;
  }
  // The DOS header's last field is where the PE header begins.
  const std::uint32_t at = head[0x3C] | head[0x3D] << 8 | head[0x3E] << 16 |
                           static_cast<std::uint32_t>(head[0x3F]) << 24;
  std::array<std::uint8_t, 4> signature{};
  // The subtraction cannot wrap, as 64 bytes were read. Bytes 80 00 00 00 at 0x3C give 128, so the
  // file needs at least 132 bytes.
  if (at > static_cast<std::uint64_t>(file.Size()) - signature.size()) {
    return TExecutableFormat::None;
  }
  file.SetPosition(at);
  if (file.Read(signature.data(), signature.size()) != 4 ||
      std::memcmp(signature.data(), "PE\0\0", 4) != 0) {
    return TExecutableFormat::None;
  }
  return TExecutableFormat::Pe;
}

void CheckBaseFor(TShowPlatform platform, const std::string& base) {
  const bool windows = platform == TShowPlatform::Windows;
  // None equals neither format, so an unrecognised file is refused just like one for the other
  // platform.
  if (ExecutableFormatOf(base) == (windows ? TExecutableFormat::Pe : TExecutableFormat::Elf)) {
    return;
  }
  throw Exception(EscapeText(base) +
                  (windows
                       ? " is not a Windows executable (PE): a show for Windows is bound onto one"
                       : " is not a Linux executable (ELF): a show for Linux is bound onto one"));
}

}  // namespace ssaver::tools
