// Prints what the show's reader makes of each input, one line per outcome,
// so that the WebAssembly build (run by Node) and the native build can be
// compared line by line. Each input is a file; its folder's name says what
// it is, as the fuzz corpora are laid out:
//   archive/        bytes appended to a stand-in executable: the catalogue,
//                   then every entry with the built-in and a wrong password
//   show/           a whole show file: the same, and its settings
//   inflate/        a 4-byte u, then zlib data: InflateEntry
//   decrypt_entry/  stored bytes: DecryptEntry with both passwords
//   show_settings/  a whole file: its settings record
// Usage: ssaver-archive-verdict SCRATCH FILE...  (SCRATCH: a file it may write)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "archive/EntryEncryption.h"
#include "archive/PLComp.h"
#include "archive/Pelican.h"
#include "archive/ShowSettings.h"
#include "platform/Exception.h"
#include "platform/ReportLine.h"
#include "platform/Streams.h"
#include "web/WebShow.h"

namespace {

using namespace ssaver;

// FNV-1a of the bytes: equal output means equal bytes.
std::uint64_t Digest(TMemoryStream& stream) {
  std::uint64_t h = 1469598103934665603ull;
  const auto* p = reinterpret_cast<const std::uint8_t*>(stream.Memory());
  for (std::int64_t i = 0; i < stream.Size(); ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::string Outcome(TMemoryStream& stream);

std::string Outcome(const std::vector<std::byte>& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return Outcome(stream);
}

std::string Outcome(TMemoryStream& stream) {
  char line[64];
  std::snprintf(line, sizeof line, "ok %lld %016llx", static_cast<long long>(stream.Size()),
                static_cast<unsigned long long>(Digest(stream)));
  return line;
}

// The settings on one line.
std::string SettingsLine(const TShowSettings& settings) {
  std::string text = DescribeSettings(settings);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ';';
  }
  return "ok " + text;
}

template <typename Step>
std::string Verdict(Step step) {
  try {
    return step();
  } catch (const Exception& error) {
    return "error " + MessageWithReason(error);
  } catch (const std::bad_alloc&) {
    return "error out of memory";
  }
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

void WriteAll(const std::string& path, const std::string& prefix,
              const std::vector<std::uint8_t>& bytes) {
  TFileStream file(path, FileOpen::Create, FileShare::Exclusive);
  file.WriteBuffer(prefix.data(), static_cast<std::int64_t>(prefix.size()));
  if (!bytes.empty()) file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void Show(const std::string& path, bool settings) {
  if (settings) {
    std::printf("  settings %s\n", Verdict([&] {
                                     TExtractFromEXE reader;
                                     reader.ExeFileName = path;
                                     return SettingsLine(reader.ReadSettings());
                                   }).c_str());
  }
  TExtractFromEXE reader;
  reader.ExeFileName = path;
  std::printf("  catalogue %s\n", Verdict([&] {
                                    reader.LoadCatalogue();
                                    return "ok " + std::to_string(reader.FileList().Count());
                                  }).c_str());
  const std::string passwords[] = {BuiltInArchivePassword(), "wrong password"};
  for (std::int32_t i = 0; i < reader.FileList().Count(); ++i) {
    for (const std::string& password : passwords) {
      std::printf("  entry %d %s\n", static_cast<int>(i),
                  Verdict([&] {
                    TMemoryStream out;
                    reader.ExtractFile(reader.FileList()[i].Name, out, password);
                    return Outcome(out);
                  }).c_str());
    }
  }
}

void Judge(const std::string& scratch, const std::string& path) {
  const std::string kind = [&] {
    const std::size_t slash = path.rfind('/');
    const std::size_t before =
        slash == std::string::npos ? std::string::npos : path.rfind('/', slash - 1);
    if (slash == std::string::npos) return std::string();
    return path.substr(before == std::string::npos ? 0 : before + 1,
                       slash - (before == std::string::npos ? 0 : before + 1));
  }();
  const std::string name = path.substr(path.rfind('/') + 1);
  std::printf("%s/%s\n", kind.c_str(), name.c_str());
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  if (kind == "archive") {
    WriteAll(scratch,
             "\x7f"
             "ELF not really an executable, just its stand-in",
             bytes);
    Show(scratch, false);
  } else if (kind == "show") {
    Show(path, true);
  } else if (kind == "show_settings") {
    std::printf("  settings %s\n", Verdict([&] {
                                     TExtractFromEXE reader;
                                     reader.ExeFileName = path;
                                     const TShowSettings settings = reader.ReadSettings();
                                     ResolveShow(false, settings, {});
                                     return SettingsLine(settings);
                                   }).c_str());
  } else if (kind == "inflate") {
    std::printf("  inflate %s\n",
                Verdict([&] {
                  if (bytes.size() < 4) return std::string("short");
                  std::int32_t u = 0;
                  std::memcpy(&u, bytes.data(), 4);
                  return Outcome(InflateEntry(u, std::as_bytes(std::span(bytes).subspan(4))));
                }).c_str());
  } else if (kind == "decrypt_entry") {
    for (const std::string& password : {BuiltInArchivePassword(), std::string("wrong password")}) {
      std::printf("  decrypt %s\n",
                  Verdict([&] {
                    return Outcome(DecryptEntry(password, std::as_bytes(std::span(bytes))));
                  }).c_str());
    }
  } else {
    std::printf("  unknown kind\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ssaver-archive-verdict SCRATCH FILE...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    try {
      Judge(argv[1], argv[i]);
    } catch (const std::exception& error) {
      std::printf("  unreadable input: %s\n", error.what());
    }
  }
  return 0;
}
