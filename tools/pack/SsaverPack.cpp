// ssaver-pack: binds pictures into a screen saver executable as an archive,
// lists the archive's catalogue and extracts its entries.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "archive/ArchiveFormat.h"
#include "archive/ArchivePassword.h"
#include "archive/ArchiveWriter.h"
#include "archive/PLComp.h"
#include "archive/PLConst.h"
#include "archive/PLExcept.h"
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
#include "tools/pack/BindPipeline.h"
#include "tools/pack/InstallSaver.h"
#include "tools/pack/PictureChoice.h"
#include "tools/pack/PictureFitting.h"
#include "tools/pack/PictureInputs.h"
#include "tools/pack/ShowEditing.h"

namespace ssaver::tools {
namespace {

// Implements the ssaver-pack command line: it binds pictures behind a screen saver executable,
// changes such a show, and lists or extracts its entries. Run picks a command function by the
// first word; that function parses the remaining words into a CommandLine. Bind and Add turn the
// CommandLine into BindSettings and a PictureRequest, both of which hold pointers to strings owned
// by the calling function, so the parsed line and the password must outlive them. Bind writes a
// new file through TOutputFile, Add and Remove go through TShowEdit, and List and Extract read
// with TExtractFromEXE. Errors are raised as exceptions and leave through RunTool in main.
constexpr const char* kToolName = "ssaver-pack";

// Run prints this raw string byte for byte, so escapes such as \xHH stay as typed, and a closing
// parenthesis directly followed by a double quote would end the literal early. Numbers quoted here
// are repeated in code, for example quality 1 to 100 with default 90 in BindSettingsOf, so a
// change to one side needs the other.
constexpr const char* kHelp = R"(Usage:
  ssaver-pack bind --output OUT [--base EXE] [PICTURE OPTIONS] PICTURE...
  ssaver-pack add SHOW [PICTURE OPTIONS] PICTURE...
  ssaver-pack remove SHOW NAME...
  ssaver-pack list [--long] FILE
  ssaver-pack extract FILE NAME [--output OUT] [--password-file PWFILE]
  ssaver-pack install-saver SHOW
  ssaver-pack --help

bind      Writes OUT: the executable part of EXE (the bytes before an archive
          it may already carry) followed by an archive of the pictures, each
          entry named by its file's base name. EXE defaults to the ssaver
          executable beside ssaver-pack. OUT is made executable and replaced
          in one step, never left half written. Refused, with nothing
          written, when no picture is found, a picture named directly cannot
          be read or is not a JPEG picture, two pictures named directly would
          get the same entry name, OUT is one of the inputs, or the archive
          would break its format's limits (65535 entries, names of 65535
          bytes, entries and archive of 2 GiB, compressed entries of 1 GiB).

          A PICTURE is a JPEG file, a folder, or "-" (also "/dev/stdin") for
          one picture read from standard input (at most 2 GiB). Folders are
          walked with their subfolders, in the order of their paths' bytes,
          following links to folders and walking each folder once; their
          files that are not JPEG pictures (recognised by content, not by
          name) are skipped and counted; what cannot be reached is named and
          counted as unreachable. A picture of more than 2^27 pixels (the
          most a show decodes) is refused. A folder's picture whose base name is taken
          gets a number: beach.jpg, beach-2.jpg, beach-3.jpg.

add       Rewrites SHOW, a bound show, with the pictures added after its
          entries, under the same rules; SHOW is replaced in one step.
          Entries already in SHOW are kept as they are stored: encrypted ones
          need no password.
remove    Rewrites SHOW without the entries named NAME (as stored, or escaped
          as list shows them); a NAME that SHOW does not hold refuses the
          whole change, and so does removing every entry.

Picture options (bind and add):
  --from-list LIST  also the PICTUREs named in LIST (a file, a pipe or a
               FIFO; "-": standard input), one a line, after those on the
               command line; at most 65535 paths of 4096 bytes
  --null       LIST separates its names with NUL bytes, not line breaks
  --name NAME  the entry name of the picture from standard input
               (default: stdin); a base name: not empty, not . or .., no
               / or \
  --fit WxH    scale every picture larger than W x H pixels down to fit
               (aspect kept, never enlarged), turned upright by its EXIF
               orientation, and store it as a baseline JPEG without metadata;
               pictures that fit and are upright keep their picture data
               byte for byte but lose their metadata (EXIF with any GPS
               position, XMP, IPTC, comments, bytes after the image).
               "--fit screen" fits to the size of the current display.
  --orient     turn pictures upright by their EXIF orientation, without loss
               where their size allows (otherwise re-encoded); pictures
               already upright lose their metadata as with --fit
  --keep-metadata  with --fit or --orient, store the pictures that need no
               change as they are, metadata included. Without --fit and
               --orient every picture is stored byte for byte.
  --quality N  JPEG quality of re-encoded pictures, 1 to 100 (default 90);
               colour at half resolution (4:2:0) unless the source has it
               at full resolution (4:4:4)
  --order ORDER  catalogue order, which is the show's order: name (entry
               name bytes), mtime (oldest file first), exif-date (oldest
               EXIF date taken first; pictures without one last) or shuffle;
               by default the order given. Ties keep the order given.
  --seed N     the shuffle for --order shuffle (0 to 2^64-1): the same N
               gives the same order; without it every bind shuffles anew
  --compress   store an entry as one zlib stream (level 9) when that makes it
               at least 1 % smaller (JPEG files rarely get there)
  --encrypt    encrypt each entry with Blowfish under a key made from the
               password (after compressing); an empty password is refused
  --password-file PWFILE  the password to encrypt with (see below);
               accepted only with --encrypt
  -j, --jobs N  pictures prepared at once (default: one per core); the
               archive is the same whatever N is
  --verbose    print the summary line also when standard error is not a
               terminal. On a terminal a progress line (count, picture,
               rate, time left) is shown while pictures are prepared, and a
               summary (pictures, scaled, skipped, unreachable, megabytes in
               and out) at the end.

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
  // Words that are no options, in the order given; the command functions read SHOW, FILE or NAME
  // by their position here.
  std::vector<std::string> positional;
  // Keyed by the option as typed, dashes included: "--fit 640x480" is stored as "--fit" with the
  // value "640x480". The spellings "-j" and "--jobs" are therefore two separate keys.
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  bool Has(const std::string& option) const { return flags.count(option) || values.count(option); }
  // Returns a pointer into the map, valid as long as this CommandLine lives and the option stays
  // in it. Null means the option was not given, which differs from an empty value: "--name="
  // yields a pointer to an empty string.
  const std::string* Value(const std::string& option) const {
    const auto it = values.find(option);
    return it == values.end() ? nullptr : &it->second;
  }
};

// Goes through the words once, from left to right. An option in neither set is refused, so each
// command accepts just the options it passes in. Example: "--fit 640x480 --orient a.jpg" gives one
// value, one flag and one positional word.
CommandLine ParseCommandLine(const std::vector<std::string>& words,
                             const std::set<std::string>& valueOptions,
                             const std::set<std::string>& flagOptions) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" is shorter than two characters and so counts as a positional word, which is how
    // it can stand for standard input. An empty word is positional too.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      line.positional.push_back(word);
      continue;
    }
    // The first "--" is dropped and turns all later words into positional ones, so a picture or
    // entry whose name begins with a dash can be given after it.
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    std::string option = word;
    std::string value;
    bool inlineValue = false;
    // Only options with two dashes take a value after "=". The split is at the first "=", so
    // "--name=a=b.jpg" gives the value "a=b.jpg", while "-j=4" stays one word and ends up as an
    // unknown option.
    if (const std::size_t eq = word.find('=');
        eq != std::string::npos && word.rfind("--", 0) == 0) {
      option = word.substr(0, eq);
      value = word.substr(eq + 1);
      inlineValue = true;
    }
    // Has looks at values and flags alike, so a repeat is refused for both kinds of option and no
    // earlier value is silently overwritten.
    if (line.Has(option)) throw UsageError("option " + option + " given twice");
    if (valueOptions.count(option)) {
      if (!inlineValue) {
        if (i + 1 >= words.size()) throw UsageError("option " + option + " needs a value");
        // The next word is taken as the value whatever it looks like, even with a leading dash:
        // "--from-list -" works, and "--quality -5" reaches the range check in NumberOption.
        // Advancing i keeps the value from being read again as a word of its own.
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

// The password new entries are encrypted with: --password-file's, else the
// archive password setting, asked only when encrypting so that a broken
// setting never stops a plain bind. A password for pictures then stored in
// the clear is a mistake; an empty one never encrypts.
void ChooseEncryptionPassword(const CommandLine& line, const std::string& command,
                              SecretString& fromFile, BindSettings& settings) {
  // Null when the option is absent; that, not an empty string, is what decides between the file
  // and the setting below.
  const std::string* file = line.Value("--password-file");
  if (file != nullptr && !settings.encrypt) {
    throw UsageError(command + " --password-file needs --encrypt");
  }
  // This return comes before both password sources, so without --encrypt settings.password is left
  // as it was.
  if (!settings.encrypt) return;
  // The password is stored in the caller's SecretString rather than in a local one, because
  // settings.password ends up pointing at the text and is used after this function has returned.
  if (file != nullptr) fromFile = ReadPasswordFile(*file);
  const std::string& password = file != nullptr ? fromFile.str() : ArchivePassword();
  // Applies to both sources: an empty password file is refused just like an empty setting, before
  // an output is set up or a show is opened.
  if (password.empty()) throw Exception(kEmptyEntryPassword);
  settings.password = &password;
}

// Cuts the path at its last separator: "/usr/bin/ssaver-pack" gives "/usr/bin", and a bare
// "ssaver-pack" gives ".". A file directly under the root, "/ssaver-pack", gives an empty string;
// Bind appends a separator to the result, which makes it the root again.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Adds the entry's name to the reason of a failure of its data.
void AddEntryName(Exception& error, const std::string& name) {
  // For the entry a.jpg, a reason "damaged" becomes "a.jpg: damaged"; an empty reason becomes just
  // "a.jpg", without a dangling colon. The error object is changed in place, so a plain rethrow by
  // the caller carries the name along.
  error.SetReason(error.Reason().empty() ? name : name + ": " + error.Reason());
}

// The options that choose pictures and say what to do with them, shared by
// bind and add.
const std::set<std::string> kPictureValues = {"--password-file", "--fit",  "--quality",
                                              "--order",         "--seed", "--from-list",
                                              "--name",          "--jobs", "-j"};
// A new picture option must be entered here or in kPictureValues, or ParseCommandLine refuses it
// as unknown. The choice of set also decides whether the following word is consumed as its value.
const std::set<std::string> kPictureFlags = {"--compress", "--encrypt", "--orient",
                                             "--null",     "--verbose", "--keep-metadata"};

// The first set is taken by value and extended as a copy, so Bind can add --output and --base
// without Add accepting them as well.
std::set<std::string> With(std::set<std::string> options, const std::set<std::string>& more) {
  options.insert(more.begin(), more.end());
  return options;
}

// Returns the option's value as a decimal number within low and high, both included. The fallback
// for an absent option is returned without a range check.
long long NumberOption(const CommandLine& line, const std::string& option, long long low,
                       long long high, long long fallback) {
  const std::string* text = line.Value(option);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  // strtoll leaves errno alone when it succeeds, so an old error would look like an overflow if it
  // were not cleared first.
  errno = 0;
  const long long value = std::strtoll(text->c_str(), &end, 10);
  // Each test catches a different bad text: an empty one, for which strtoll stops at the
  // terminating zero just as after a good number; trailing characters, as in "90x"; a number too
  // large for long long, reported through errno; and one out of range, such as 101 for --quality.
  if (text->empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw UsageError(FormatText("%s takes a number from %lld to %lld, not %s", option.c_str(), low,
                                high, text->c_str()));
  }
  return value;
}

// Checks and collects the options that choose, name and order pictures. No picture is read yet, so
// a wrong option is reported before any input is consumed. The request keeps pointers into line,
// which must therefore outlive it.
PictureRequest PictureRequestOf(const CommandLine& line, std::vector<std::string> named) {
  PictureRequest request;
  request.named = std::move(named);
  request.listFile = line.Value("--from-list");
  request.nulSeparated = line.Has("--null");
  // Without a list there is nothing for NUL bytes to separate, so the flag alone is refused rather
  // than ignored.
  if (request.nulSeparated && request.listFile == nullptr) {
    throw UsageError("--null applies to --from-list, which is not given");
  }
  request.stdinName = line.Value("--name");
  if (const std::string* name = request.stdinName) {
    // An entry name is a base name: the show's names never reach into folders.
    if (name->empty() || *name == "." || *name == ".." ||
        name->find_first_of("/\\") != std::string::npos) {
      throw UsageError("--name takes a base name (no folder, not . or ..), not \"" + *name + "\"");
    }
  }
  // The order has to be settled before the --seed check that follows, which compares against it.
  if (const std::string* order = line.Value("--order")) request.order = ParseShowOrder(*order);
  if (line.Has("--seed") && request.order != ShowOrder::Shuffle) {
    throw UsageError("--seed applies to --order shuffle");
  }
  if (line.Has("--seed")) {
    const std::string& text = *line.Value("--seed");
    char* end = nullptr;
    // Cleared for the same reason as in NumberOption; that function cannot be used here, because
    // seeds go up to 2^64-1 and long long ends at 2^63-1.
    errno = 0;
    request.seed = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the number, so "-1" would pass as
    // 18446744073709551615; the test of the first character refuses it.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0) {
      throw UsageError("--seed takes a number from 0 to 18446744073709551615, not " + text);
    }
  } else {
    // One call of random_device gives 32 bits, so two are joined: the first fills the upper half,
    // the second the lower. The seed is drawn for every order, but SortOrder reads it just for a
    // shuffle.
    request.seed =
        (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  }
  return request;
}

// Settings without the password, which the caller adds.
BindSettings BindSettingsOf(const CommandLine& line) {
  BindSettings settings;
  // An absent --fit leaves the box unset, and the next line relies on that to tell whether fitting
  // was asked for.
  if (const std::string* fit = line.Value("--fit")) settings.processing.fit = ParseFitBox(*fit);
  // Fitting implies turning upright: "--fit 1920x1080" alone sets orient as well. Fit and orient
  // must both be set before the calls of Any() further down, which refuse --quality and
  // --keep-metadata when no processing was asked for.
  settings.processing.orient = line.Has("--orient") || settings.processing.fit.has_value();
  settings.processing.quality = static_cast<int>(NumberOption(line, "--quality", 1, 100, 90));
  if (line.Has("--quality") && !settings.processing.Any()) {
    throw UsageError("--quality applies to pictures re-encoded by --fit or --orient");
  }
  settings.processing.keepMetadata = line.Has("--keep-metadata");
  if (settings.processing.keepMetadata && !settings.processing.Any()) {
    throw UsageError("--keep-metadata applies to pictures kept by --fit or --orient");
  }
  settings.compression =
      line.Has("--compress") ? TEntryCompression::WhenItGains : TEntryCompression::None;
  settings.encrypt = line.Has("--encrypt");
  // The two spellings are looked up separately; when both are given, -j is the one that counts.
  // The number may be from 1 to 256, and DefaultJobs() supplies it when neither is given.
  const char* jobs = line.Has("-j") ? "-j" : "--jobs";
  settings.jobs = static_cast<unsigned>(NumberOption(line, jobs, 1, 256, DefaultJobs()));
  return settings;
}

// Counts decimal megabytes of 1000000 bytes, not 2^20: 12345678 bytes give "12.3 MB".
std::string Megabytes(std::int64_t bytes) {
  return FormatText("%.1f MB", static_cast<double>(bytes) / 1e6);
}

// One line of what was done, on a terminal or when asked for.
void Summarise(const CommandLine& line, const BindTotals& totals, const ChosenPictures& chosen) {
  if (!line.Has("--verbose") && !StandardErrorIsTerminal()) return;
  // Goes to standard error because OUT may be /dev/stdout, where this line would end up among the
  // bytes of the show.
  std::fprintf(stderr,
               "%s: %zu pictures, %zu scaled, %zu skipped, %zu unreachable, %s in -> %s out\n",
               kToolName, totals.pictures, totals.scaled, chosen.skipped, chosen.unreachable,
               Megabytes(totals.bytesIn).c_str(), Megabytes(totals.bytesOut).c_str());
}

// Runs in a fixed order: check the options, get the password, compare OUT with the inputs, measure
// the base, set up the output, choose the pictures, then write executable part and archive and
// commit. Whatever throws before the commit leaves the new file uncommitted.
int Bind(const std::vector<std::string>& words) {
  const CommandLine line =
      ParseCommandLine(words, With(kPictureValues, {"--output", "--base"}), kPictureFlags);
  const std::string* output = line.Value("--output");
  if (output == nullptr) throw UsageError("bind needs --output OUT");
  // With --from-list the command line may name no picture at all; whether the list led to any is
  // found out after ChoosePictures.
  if (line.positional.empty() && !line.Has("--from-list")) {
    throw UsageError("bind needs at least one picture");
  }
  BindSettings settings = BindSettingsOf(line);
  const PictureRequest request = PictureRequestOf(line, line.positional);
  // Declared at function level because settings.password may point into it until AddPictures has
  // encrypted the last entry. Moving it into a narrower scope would leave that pointer dangling.
  SecretString passwordFromFile;
  ChooseEncryptionPassword(line, "bind", passwordFromFile, settings);

  const std::string* baseOption = line.Value("--base");
  // By default the screen saver beside this tool, as the build puts them.
  const std::string base =
      baseOption ? *baseOption
                 : FolderOf(RunningExecutablePath()) + kPathSeparators[0] + SSAVER_SAVER_FILE_NAME;
  std::vector<std::string> inputs = {base};
  for (const std::string& path : line.positional) {
    // Standard input has no path to compare with OUT, so "-" and its other spelling stay out of
    // the list.
    if (!IsStdinPath(path)) inputs.push_back(path);
  }
  if (request.listFile && !IsStdinPath(*request.listFile)) inputs.push_back(*request.listFile);
  // First of two checks: base, named pictures and list file are compared before the output is set
  // up. Files inside folders or named in the list are not known yet; they are compared after
  // ChoosePictures.
  RefuseOutputOverInput(*output, inputs);

  // A base that was bound before gives only its executable part: an old
  // archive never travels along inside the new one.
  TExtractFromEXE baseReader;
  baseReader.ExeFileName = base;
  // This is the offset where an archive would start. A settings record lies before it, as
  // TShowEdit::RewriteSettings shows, so a base that carries settings passes them on to the new
  // show while its archive is left behind.
  const std::int64_t executableSize = baseReader.ExecutableSize();

  // The output is set up first, so that it is cleaned up whatever ends the
  // bind from here on, also a signal while standard input is read.
  TOutputFile out(*output);
  const ChosenPictures chosen = ChoosePictures(request);
  // Reached when, for instance, the folders given hold no JPEG pictures. The exception leaves
  // before the commit.
  if (chosen.pictures.empty()) throw Exception("No JPEG pictures to bind");
  // Tested on the chosen pictures, before the executable is copied and any picture is prepared, so
  // an oversized bind fails early.
  if (static_cast<std::int64_t>(chosen.pictures.size()) > archive_format::kMaxEntries) {
    throw Exception(FormatText("Too many pictures (%zu): an archive holds at most 65535",
                               chosen.pictures.size()));
  }
  // Pictures found in folders may include the output itself.
  inputs.clear();
  for (const BindPicture& picture : chosen.pictures) {
    // Just the pictures still to be read from a path are compared; one whose bytes are already in
    // hand no longer depends on a file that OUT could replace.
    if (!picture.bytes) inputs.push_back(picture.path);
  }
  // Second check, now with the paths found in folders and in the list. The base is not repeated,
  // since the first check covered it.
  RefuseOutputOverInput(*output, inputs);
  {
    TFileStream exe(base, FileOpen::Read, FileShare::DenyNone);
    // The executable part goes into the output before the writer is made, since the archive
    // follows it directly. When the size is 0 nothing is copied and the archive starts at the
    // first byte.
    if (executableSize > 0) out.Stream().CopyFrom(exe, executableSize);
  }
  TArchiveWriter writer(out.Stream());
  BindProgress progress(chosen.pictures.size(), StandardErrorIsTerminal());
  const BindTotals totals = AddPictures(writer, chosen.pictures, settings, progress);
  // Must come after the last entry and before Commit, so that the file put in place is a finished
  // archive. TShowEdit::Rewrite keeps the same order.
  writer.Finish();
  out.Commit(true);
  progress.Finish();
  Summarise(line, totals, chosen);
  return kExitOk;
}

// add SHOW PICTURE... and remove SHOW NAME...: the show rewritten in place,
// under its edit lock from before it is read.
int Add(const std::vector<std::string>& words) {
  const CommandLine line = ParseCommandLine(words, kPictureValues, kPictureFlags);
  if (line.positional.empty()) throw UsageError("add needs SHOW");
  // The first positional word is SHOW, so one picture on the command line makes two words; with
  // --from-list SHOW alone is enough.
  if (line.positional.size() < 2 && !line.Has("--from-list")) {
    throw UsageError("add needs at least one picture");
  }
  BindSettings settings = BindSettingsOf(line);
  // Everything after SHOW is a picture. The begin() + 1 is valid because the check above made sure
  // that SHOW is there.
  const PictureRequest request =
      PictureRequestOf(line, {line.positional.begin() + 1, line.positional.end()});
  SecretString passwordFromFile;
  ChooseEncryptionPassword(line, "add", passwordFromFile, settings);

  TShowEdit edit(line.positional[0]);
  // Done before the pictures are chosen, so a password that does not open the show's encrypted
  // entries is refused before standard input or a list is consumed.
  edit.CheckNewEntries(settings);
  // The names already in the show are handed over too, since the new pictures join those entries
  // in one catalogue. They are read under the edit lock, so another edit cannot change them in
  // between.
  const ChosenPictures chosen = ChoosePictures(request, edit.EntryNames());
  BindProgress progress(chosen.pictures.size(), StandardErrorIsTerminal());
  // The empty list of removed names keeps all present entries; Rewrite copies those first and puts
  // the new pictures after them.
  const BindTotals totals = edit.Rewrite({}, chosen.pictures, settings, progress);
  progress.Finish();
  Summarise(line, totals, chosen);
  return kExitOk;
}

// Takes no options, so a NAME that begins with a dash has to follow "--", as in "remove SHOW --
// -old.jpg". Rewrite matches all names before it opens its output, so one unknown NAME changes
// nothing.
int Remove(const std::vector<std::string>& words) {
  const CommandLine line = ParseCommandLine(words, {}, {});
  if (line.positional.size() < 2) throw UsageError("remove needs SHOW and at least one NAME");
  // Rewrite requires a progress object, but no picture is prepared here: the count is 0 and the
  // display is off, even on a terminal.
  BindProgress progress(0, false);
  TShowEdit(line.positional[0])
      .Rewrite({line.positional.begin() + 1, line.positional.end()}, {}, {}, progress);
  return kExitOk;
}

// Formats one size column for List; "?" stands for a size that could not be read or that
// extraction would not deliver.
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
  // The whole listing is gathered here and written once at the end, so an exception on the way
  // leaves standard output empty instead of cut short.
  std::string text;
  if (wide) text += FormatText("%-5s %10s %10s  %s\n", "FLAGS", "STORED", "SIZE", "NAME");
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const TFileEntry& entry = catalogue[i];
    if (wide) {
      bool known = true;
      TDataBlockHeader header;
      try {
        // An entry whose data block cannot be read does not end the listing: just this EReadError
        // is caught, the entry keeps its line, and both of its sizes become "?".
        header = reader.ReadDataBlockHeader(entry);
      } catch (const EReadError&) {
        known = false;
      }
      // Starts from the stored size, which is right for an entry neither compressed nor encrypted.
      // Compression is tested first, so an entry that is both shows its recorded uncompressed size
      // without the deduction for the marker.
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
        // 1004 stored bytes give a size of 1000. An entry of 3 stored bytes has no room for the
        // marker; its size would be -1, so "?" is shown instead.
        sizeKnown = known && size >= 0;
      }
      // The closing 0 makes this a C string for %-5s: "ez" for encrypted and compressed, "--" for
      // neither.
      const char flags[3] = {entry.IsEncrypted() ? 'e' : '-', entry.Compression ? 'z' : '-', 0};
      text += FormatText("%-5s %10s %10s  ", flags, SizeText(known, header.StoredSize).c_str(),
                         SizeText(sizeKnown, size).c_str());
    }
    // Names are escaped so that one holding a line break still takes a single line.
    // TShowEdit::Rewrite also accepts this escaped form, so a name copied from here works with
    // remove.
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
  const std::string* passwordFile = line.Value("--password-file");
  if (output != nullptr) {
    std::vector<std::string> inputs = {archive};
    if (passwordFile != nullptr) inputs.push_back(*passwordFile);
    // Compared before anything is read, so OUT can replace neither the show nor the password file.
    RefuseOutputOverInput(*output, inputs);
  }
  SecretString passwordFromFile;
  if (passwordFile != nullptr) passwordFromFile = ReadPasswordFile(*passwordFile);

  TExtractFromEXE reader;
  reader.ExeFileName = archive;
  reader.LoadCatalogue();
  std::int32_t index = 0;
  // FindEntry sets index, and the entry is looked at just when it was found. An unknown name
  // counts as not encrypted, so no password is asked for and ExtractFile below raises
  // EPLFileEntryNotFound.
  const bool encrypted =
      reader.FileList().FindEntry(name, index) && reader.FileList()[index].IsEncrypted();
  // The password setting is asked only for an encrypted entry, so that a
  // broken setting stops no plain extraction.
  const std::string& password =
      passwordFile != nullptr || !encrypted ? passwordFromFile.str() : ArchivePassword();
  if (password.empty() && encrypted) {
    // The reader would hand out the stored bytes as if they were the entry.
    throw Exception(
        FormatText("%s is encrypted and cannot be extracted with an empty password", name.c_str()));
  }
  // The entry is extracted completely into memory before OUT is opened, so a wrong password or
  // damaged data leaves an existing OUT as it was.
  TMemoryStream entry;
  try {
    // For an entry that is not encrypted the password is empty unless a password file was given.
    // The three kinds of error caught below get the entry's name added and are rethrown with their
    // type kept; others pass unchanged.
    reader.ExtractFile(name, entry, password);
  } catch (EPLFileEntryNotFound& error) {
    AddEntryName(error, name);
    throw;
  } catch (EZlibError& error) {
    AddEntryName(error, name);
    throw;
  } catch (EReadError& error) {
    AddEntryName(error, name);
    throw;
  }

  if (output != nullptr) {
    TOutputFile out(*output);
    out.Stream().WriteBuffer(entry.Bytes());
    out.Commit(false);
  } else {
    // Writes the bytes as they are, with no line break added, so the output can be redirected
    // straight into a picture file.
    WriteAllStdout(entry.Memory(), static_cast<std::size_t>(entry.Size()));
  }
  return kExitOk;
}

int Run(int argc, char** argv) {
  InitLocaleFromEnvironment();
  std::vector<std::string> words = CommandLineArguments(argc, argv);
  // Help is looked for in all words before the command is examined, so "bind --help" prints it and
  // binds nothing. The search stops at "--", which lets an entry named "-h" be given after it.
  for (const std::string& word : words) {
    if (word == "--") break;
    if (word == "--help" || word == "-h") {
      WriteAllStdout(kHelp, std::strlen(kHelp));
      return kExitOk;
    }
  }
  if (words.empty()) throw UsageError("no command given");
  // A copy, not a reference: erasing the first word on the next line moves the others up, and a
  // reference would then name the wrong word.
  const std::string command = words.front();
  words.erase(words.begin());
  // Each function gets the words after the command and returns the exit status; a word that
  // matches no command falls through to the UsageError at the end.
  if (command == "bind") return Bind(words);
  if (command == "list") return List(words);
  if (command == "extract") return Extract(words);
  if (command == "install-saver") return InstallSaver(words);
  if (command == "add") return Add(words);
  if (command == "remove") return Remove(words);
  throw UsageError("unknown command " + command);
}

}  // namespace
}  // namespace ssaver::tools

// Run catches nothing itself, so a UsageError or Exception raised in a command arrives in RunTool,
// which is given the tool's name and whose result becomes the exit status.
int main(int argc, char** argv) {
  return ssaver::tools::RunTool(ssaver::tools::kToolName,
                                [&] { return ssaver::tools::Run(argc, argv); });
}
