// ssaver-pack: binds pictures into a screen saver executable as an archive,
// lists the archive's catalogue and extracts its entries.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/ArchiveFormat.h"
#include "archive/ArchivePassword.h"
#include "archive/ArchiveWriter.h"
#include "archive/PLComp.h"
#include "archive/PLConst.h"
#include "archive/Pelican.h"
#include "platform/FileInfo.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/OutputFile.h"
#include "platform/PasswordFile.h"
#include "platform/SecureWipe.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "platform/System.h"
#include "tools/common/NameEscaping.h"
#include "tools/common/ToolSupport.h"
#include "tools/pack/InstallSaver.h"
#include "tools/pack/PictureCheck.h"

namespace ssaver::tools {
namespace {

constexpr const char* kToolName = "ssaver-pack";

constexpr const char* kHelp = R"(Usage:
  ssaver-pack bind --output OUT [--base EXE] [--compress] [--encrypt]
                   [--password-file PWFILE] PICTURE...
  ssaver-pack list [--long] FILE
  ssaver-pack extract FILE NAME [--output OUT] [--password-file PWFILE]
  ssaver-pack install-saver SHOW
  ssaver-pack --help

bind      Writes OUT: the executable part of EXE (the bytes before an archive
          it may already carry) followed by an archive of the pictures, in
          the order given, each entry named by its file's base name. EXE
          defaults to the ssaver executable beside ssaver-pack. OUT is made
          executable and replaced in one step, never left half written.
          Refused, with nothing written, when no picture is given, a picture
          cannot be read or is not a JPEG, two pictures would get the same
          entry name, OUT is one of the inputs, or the archive would break its
          format's limits (65535 entries, names of 65535 bytes, entries and
          archive of 2 GiB, compressed entries of 1 GiB). A picture is a
          regular file or /dev/stdin (read to its end, named "stdin").
  --compress   store each entry as one zlib stream (level 9)
  --encrypt    encrypt each entry with Blowfish under a key made from the
               password (after compressing); an empty password is refused;
               --password-file is accepted only with --encrypt

list      Prints the names of FILE's entries, one per line, in catalogue
          order. Control characters, bytes that are not UTF-8 and
          backslashes are shown escaped (\xHH, \\).
  --long       columns FLAGS (e: encrypted, z: compressed), STORED (bytes
               stored), SIZE (bytes the entry extracts to, as the archive
               records it) before each name; "?" where the entry's data
               block lies outside the archive.

extract   Writes the bytes of FILE's entry NAME (decrypted and inflated) to
          standard output, or to OUT with --output. A wrong password fails
          with "Incorrect password for the file entry."; an encrypted entry
          is not extracted with an empty password.

install-saver  Registers the bound show SHOW with XScreenSaver for the
          current user: adds "/abs/path/SHOW --root" to the end of the
          programs list in ~/.xscreensaver (made when missing). Every other
          line is kept, the previous file is saved as ~/.xscreensaver.bak,
          and a show already in the list is not added again.

OUT (--output) that is new or a regular file is replaced in one step and
keeps an existing file's mode; a device, FIFO or /dev/stdout is written in
place; a link is written through. Interrupted by SIGINT or SIGTERM, no
temporary file is left behind.

Passwords are never taken from the command line. --password-file PWFILE
reads one from a file, a pipe or a FIFO: its bytes (1 MiB at most), less one
trailing line break ("\n" or "\r\n"). Without it the password is the archive password setting: the
environment variable SSAVER_ARCHIVE_PASSWORD when set and not empty, else the
default built into this program.

Exit status: 0 on success, 1 on failure, 2 for a wrong command line.
Messages go to standard error as "ssaver-pack: MESSAGE".
)";

// A command line of options (with or without values) and positional words.
struct CommandLine {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  bool Has(const std::string& option) const { return flags.count(option) || values.count(option); }
  const std::string* Value(const std::string& option) const {
    const auto it = values.find(option);
    return it == values.end() ? nullptr : &it->second;
  }
};

CommandLine ParseCommandLine(const std::vector<std::string>& words,
                             const std::set<std::string>& valueOptions,
                             const std::set<std::string>& flagOptions) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      line.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    std::string option = word;
    std::string value;
    bool inlineValue = false;
    if (const std::size_t eq = word.find('=');
        eq != std::string::npos && word.rfind("--", 0) == 0) {
      option = word.substr(0, eq);
      value = word.substr(eq + 1);
      inlineValue = true;
    }
    if (line.Has(option)) throw UsageError("option " + option + " given twice");
    if (valueOptions.count(option)) {
      if (!inlineValue) {
        if (i + 1 >= words.size()) throw UsageError("option " + option + " needs a value");
        value = words[++i];
      }
      line.values[option] = value;
    } else if (flagOptions.count(option)) {
      if (inlineValue) throw UsageError("option " + option + " takes no value");
      line.flags.insert(option);
    } else {
      throw UsageError("unknown option " + option);
    }
  }
  return line;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The only file that is not a regular one and may still be a picture:
// standard input, read to its end.
constexpr const char* kStandardInputPath = "/dev/stdin";

// A picture's bytes, refused with the reason unless they are a JPEG picture
// of at most the 2 GiB an entry may hold. Anything but a regular file is
// refused before it is opened (a FIFO without a writer would block the
// open), standard input excepted.
std::vector<std::byte> ReadPicture(const std::string& path) {
  const FileInfo info = GetFileInfo(path);
  if (info.kind == FileKind::Directory) throw EFOpenError(path, "is a directory");
  if (info.kind == FileKind::Other && path != kStandardInputPath) {
    throw EFOpenError(path, "not a regular file");
  }
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  constexpr std::int64_t kLimit = archive_format::kMaxInt32;
  constexpr std::int64_t kPiece = 1 << 16;
  std::vector<std::byte> bytes;
  // A regular file's size is known: room for all of it and one byte more,
  // to see its end; a pipe's is found by reading, piece by piece.
  if (info.kind == FileKind::Regular) {
    bytes.reserve(static_cast<std::size_t>(std::min(file.Size(), kLimit) + 1));
  }
  for (;;) {
    const auto at = static_cast<std::int64_t>(bytes.size());
    if (at > kLimit) {
      throw Exception(
          FormatText("%s is larger than the 2 GiB an archive entry may hold", path.c_str()));
    }
    const auto capacity = static_cast<std::int64_t>(bytes.capacity());
    const std::int64_t room = capacity > at ? capacity - at : kPiece;
    bytes.resize(static_cast<std::size_t>(at + std::min(room, kLimit + 1 - at)));
    const std::int64_t n =
        file.Read(bytes.data() + at, static_cast<std::int64_t>(bytes.size()) - at);
    if (!file.FailureReason().empty()) throw EReadError(file.FailureReason());
    bytes.resize(static_cast<std::size_t>(at + n));
    if (n == 0) break;
  }
  if (!HasJpegHeader(bytes)) throw Exception(FormatText("%s is not a JPEG picture", path.c_str()));
  return bytes;
}

// Adds the entry's name to the reason of a failure of its data.
template <typename Body>
void NamingTheEntry(const std::string& name, Body body) {
  try {
    body();
  } catch (EZlibError& error) {
    error.SetReason(error.Reason().empty() ? name : name + ": " + error.Reason());
    throw;
  } catch (EReadError& error) {
    error.SetReason(error.Reason().empty() ? name : name + ": " + error.Reason());
    throw;
  }
}

// The key under which the reader's lookup sees a name: names with equal keys
// are equal under the locale's collation, so only the first could be found.
std::string CollationKey(const std::string& name) {
  std::string key(name.size() * 4 + 16, '\0');
  for (;;) {
    const std::size_t n = std::strxfrm(key.data(), name.c_str(), key.size());
    if (n < key.size()) {
      key.resize(n);
      return key;
    }
    key.assign(n + 1, '\0');
  }
}

int Bind(const std::vector<std::string>& words) {
  const CommandLine line = ParseCommandLine(words, {"--output", "--base", "--password-file"},
                                            {"--compress", "--encrypt"});
  const std::string* output = line.Value("--output");
  if (output == nullptr) throw UsageError("bind needs --output OUT");
  const std::vector<std::string>& pictures = line.positional;
  if (pictures.empty()) throw UsageError("bind needs at least one picture");
  if (static_cast<std::int64_t>(pictures.size()) > archive_format::kMaxEntries) {
    throw Exception(
        FormatText("Too many pictures (%zu): an archive holds at most 65535", pictures.size()));
  }

  // Refuse names the reader's lookup could not tell apart before any work.
  std::vector<std::string> names;
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    names.push_back(BaseName(pictures[i]));
    const auto [it, fresh] = seen.emplace(CollationKey(names[i]), i);
    if (!fresh) {
      throw Exception(FormatText("%s and %s would both be named %s; only the first could be shown",
                                 pictures[it->second].c_str(), pictures[i].c_str(),
                                 names[i].c_str()));
    }
  }

  const bool encrypt = line.Has("--encrypt");
  // A password for pictures that are then stored in the clear is a mistake.
  if (line.Has("--password-file") && !encrypt) {
    throw UsageError("bind --password-file needs --encrypt");
  }
  SecretString passwordFromFile;
  if (const std::string* file = line.Value("--password-file")) {
    passwordFromFile = ReadPasswordFile(*file);
  }
  const std::string& password =
      line.Has("--password-file") ? passwordFromFile.str() : ArchivePassword();
  if (encrypt && password.empty()) throw Exception(kEmptyEntryPassword);

  const std::string* baseOption = line.Value("--base");
  // By default the screen saver beside this tool, as the build puts them.
  const std::string base =
      baseOption ? *baseOption
                 : FolderOf(RunningExecutablePath()) + kPathSeparators[0] + SSAVER_SAVER_FILE_NAME;

  std::vector<std::string> inputs = pictures;
  inputs.push_back(base);
  RefuseOutputOverInput(*output, inputs);

  // A base that was bound before gives only its executable part: an old
  // archive never travels along inside the new one.
  TExtractFromEXE baseReader;
  baseReader.ExeFileName = base;
  const std::int64_t executableSize = baseReader.ExecutableSize();

  TOutputFile out(*output);
  {
    TFileStream exe(base, FileOpen::Read, FileShare::DenyNone);
    if (executableSize > 0) out.Stream().CopyFrom(exe, executableSize);
  }
  TArchiveWriter writer(out.Stream());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::vector<std::byte> bytes = ReadPicture(pictures[i]);
    writer.AddEntry(names[i], bytes, line.Has("--compress"), encrypt, password);
  }
  writer.Finish();
  out.Commit(true);
  return kExitOk;
}

std::string SizeText(bool known, std::int64_t value) {
  return known ? FormatText("%lld", static_cast<long long>(value)) : std::string("?");
}

int List(const std::vector<std::string>& words) {
  const CommandLine line = ParseCommandLine(words, {}, {"--long"});
  if (line.positional.size() != 1) throw UsageError("list needs exactly one FILE");
  TExtractFromEXE reader;
  reader.ExeFileName = line.positional[0];
  reader.LoadCatalogue();
  const TFileList& catalogue = reader.FileList();

  const bool wide = line.Has("--long");
  std::string text;
  if (wide) text += FormatText("%-5s %10s %10s  %s\n", "FLAGS", "STORED", "SIZE", "NAME");
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const TFileEntry& entry = catalogue[i];
    if (wide) {
      bool known = true;
      TDataBlockHeader header;
      try {
        header = reader.ReadDataBlockHeader(entry);
      } catch (const EReadError&) {
        known = false;
      }
      std::int64_t size = header.StoredSize;
      bool sizeKnown = known;
      if (entry.Compression != 0) {
        // What extraction gives: nothing for a size of 0 or less; a size
        // past the inflation limit is refused.
        size = std::max<std::int64_t>(header.UncompressedSize, 0);
        sizeKnown = known && header.UncompressedSize <= kMaxInflatedEntrySize;
      } else if (entry.IsEncrypted()) {
        // The encrypted password marker follows the body.
        size -= 4;
        sizeKnown = known && size >= 0;
      }
      const char flags[3] = {entry.IsEncrypted() ? 'e' : '-', entry.Compression ? 'z' : '-', 0};
      text += FormatText("%-5s %10s %10s  ", flags, SizeText(known, header.StoredSize).c_str(),
                         SizeText(sizeKnown, size).c_str());
    }
    text += EscapeName(entry.Name);
    text += '\n';
  }
  WriteAllStdout(text.data(), text.size());
  return kExitOk;
}

int Extract(const std::vector<std::string>& words) {
  const CommandLine line = ParseCommandLine(words, {"--output", "--password-file"}, {});
  if (line.positional.size() != 2) throw UsageError("extract needs FILE and NAME");
  const std::string& archive = line.positional[0];
  const std::string& name = line.positional[1];
  const std::string* output = line.Value("--output");
  if (output != nullptr) {
    std::vector<std::string> inputs = {archive};
    if (const std::string* file = line.Value("--password-file")) inputs.push_back(*file);
    RefuseOutputOverInput(*output, inputs);
  }
  SecretString passwordFromFile;
  if (const std::string* file = line.Value("--password-file")) {
    passwordFromFile = ReadPasswordFile(*file);
  }
  const std::string& password =
      line.Has("--password-file") ? passwordFromFile.str() : ArchivePassword();

  TExtractFromEXE reader;
  reader.ExeFileName = archive;
  reader.LoadCatalogue();
  std::int32_t index = 0;
  if (password.empty() && reader.FileList().FindEntry(name, index) &&
      reader.FileList()[index].IsEncrypted()) {
    // The reader would hand out the stored bytes as if they were the entry.
    throw Exception(
        FormatText("%s is encrypted and cannot be extracted with an empty password", name.c_str()));
  }
  TMemoryStream entry;
  NamingTheEntry(name, [&] { reader.ExtractFile(name, entry, password); });

  if (output != nullptr) {
    TOutputFile out(*output);
    out.Stream().WriteBuffer(entry.Bytes());
    out.Commit(false);
  } else {
    WriteAllStdout(entry.Memory(), static_cast<std::size_t>(entry.Size()));
  }
  return kExitOk;
}

int Run(int argc, char** argv) {
  InitLocaleFromEnvironment();
  std::vector<std::string> words = CommandLineArguments(argc, argv);
  for (const std::string& word : words) {
    if (word == "--") break;
    if (word == "--help" || word == "-h") {
      WriteAllStdout(kHelp, std::strlen(kHelp));
      return kExitOk;
    }
  }
  if (words.empty()) throw UsageError("no command given");
  const std::string command = words.front();
  words.erase(words.begin());
  if (command == "bind") return Bind(words);
  if (command == "list") return List(words);
  if (command == "extract") return Extract(words);
  if (command == "install-saver") return InstallSaver(words);
  throw UsageError("unknown command " + command);
}

}  // namespace
}  // namespace ssaver::tools

int main(int argc, char** argv) {
  return ssaver::tools::RunTool(ssaver::tools::kToolName,
                                [&] { return ssaver::tools::Run(argc, argv); });
}
