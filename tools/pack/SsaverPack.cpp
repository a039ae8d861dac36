// ssaver-pack: binds pictures into a screen saver executable as an archive,
// lists the archive's catalogue and extracts its entries.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/ArchiveFormat.h"
#include "archive/ArchivePassword.h"
#include "archive/ArchiveWriter.h"
#include "archive/PLConst.h"
#include "archive/Pelican.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/SecureWipe.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "platform/System.h"
#include "tools/common/ToolSupport.h"
#include "tools/pack/NameEscaping.h"

namespace ssaver::tools {
namespace {

constexpr const char* kToolName = "ssaver-pack";

constexpr const char* kHelp = R"(Usage:
  ssaver-pack bind --output OUT [--base EXE] [--compress] [--encrypt]
                   [--password-file PWFILE] PICTURE...
  ssaver-pack list [--long] FILE
  ssaver-pack extract FILE NAME [--output OUT] [--password-file PWFILE]
  ssaver-pack --help

bind      Writes OUT: a byte copy of EXE followed by an archive of the
          pictures, in the order given, each entry named by its file's base
          name. EXE defaults to the ssaver executable beside ssaver-pack. OUT
          is made executable and replaced in one step, never left half
          written. Refused, with nothing written, when no picture is given, a
          picture cannot be read, two pictures would get the same entry name,
          or the archive would break its format's limits (65535 entries,
          names of 65535 bytes, entries and archive of 2 GiB, compressed
          entries of 1 GiB).
  --compress   store each entry as one zlib stream (level 9)
  --encrypt    encrypt each entry with Blowfish under a key made from the
               password (after compressing); an empty password is refused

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

Passwords are never taken from the command line. --password-file PWFILE
reads one from a file: its bytes, less one trailing line break ("\n" or
"\r\n"). Without it the password is the archive password setting: the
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
    } else if (flagOptions.count(option) && !inlineValue) {
      line.flags.insert(option);
    } else {
      throw UsageError("unknown option " + EscapeName(option));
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

std::vector<std::byte> ReadWholeFile(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  const std::int64_t size = file.Size();
  if (size > archive_format::kMaxInt32) {
    throw Exception(FormatText("%s is larger than the 2 GiB an archive entry may hold",
                               EscapeName(path).c_str()));
  }
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  if (file.Read(bytes.data(), size) != size) {
    throw Exception(FormatText("Cannot read file %s", EscapeName(path).c_str()));
  }
  return bytes;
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
                                 EscapeName(pictures[it->second]).c_str(),
                                 EscapeName(pictures[i]).c_str(), EscapeName(names[i]).c_str()));
    }
  }

  const bool encrypt = line.Has("--encrypt");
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

  TAtomicFile out(*output);
  {
    TFileStream exe(base, FileOpen::Read, FileShare::DenyNone);
    const std::int64_t size = exe.Size();
    if (size > 0) out.Stream().CopyFrom(exe, size);
  }
  TArchiveWriter writer(out.Stream());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::vector<std::byte> bytes = ReadWholeFile(pictures[i]);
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
  TMemoryStream body;
  reader.ReadArchive(body);
  TFileList& catalogue = reader.FileList();
  catalogue.ReadCatalogue(body);

  const bool wide = line.Has("--long");
  std::string text;
  if (wide) text += FormatText("%-5s %10s %10s  %s\n", "FLAGS", "STORED", "SIZE", "NAME");
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const TFileEntry& entry = catalogue[i];
    if (wide) {
      bool known = true;
      TDataBlockHeader header;
      try {
        header = entry.ReadDataBlockHeader(body);
      } catch (const EReadError&) {
        known = false;
      }
      std::int64_t size = header.StoredSize;
      bool sizeKnown = known;
      if (entry.Compression != 0) {
        size = header.UncompressedSize;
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
  SecretString passwordFromFile;
  if (const std::string* file = line.Value("--password-file")) {
    passwordFromFile = ReadPasswordFile(*file);
  }
  const std::string& password =
      line.Has("--password-file") ? passwordFromFile.str() : ArchivePassword();

  // What ExtractFile does, with a look at the entry in between.
  const std::string& name = line.positional[1];
  TExtractFromEXE reader;
  reader.ExeFileName = line.positional[0];
  TMemoryStream body;
  reader.ReadArchive(body);
  if (password.empty()) {
    // The reader would hand out the stored bytes as if they were the entry.
    TFileList catalogue;
    catalogue.ReadCatalogue(body);
    std::int32_t index = 0;
    if (catalogue.FindEntry(name, index) && catalogue[index].IsEncrypted()) {
      throw Exception(FormatText("%s is encrypted and cannot be extracted with an empty password",
                                 EscapeName(name).c_str()));
    }
  }
  TMemoryStream entry;
  ExtractByName(name, body, entry, password);

  if (const std::string* output = line.Value("--output")) {
    TAtomicFile out(*output);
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
      std::fputs(kHelp, stdout);
      return kExitOk;
    }
  }
  if (words.empty()) throw UsageError("no command given");
  const std::string command = words.front();
  words.erase(words.begin());
  if (command == "bind") return Bind(words);
  if (command == "list") return List(words);
  if (command == "extract") return Extract(words);
  throw UsageError("unknown command " + EscapeName(command));
}

}  // namespace
}  // namespace ssaver::tools

int main(int argc, char** argv) {
  return ssaver::tools::RunTool(ssaver::tools::kToolName,
                                [&] { return ssaver::tools::Run(argc, argv); });
}
