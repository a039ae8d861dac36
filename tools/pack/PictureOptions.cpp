/*
 * Turns the parsed command line of a command that takes pictures into what the binding code works
 * from, and reports the totals when it is done. PictureRequestOf gathers which pictures are wanted
 * and in what order, BindSettingsOf how they are processed and stored. ChooseEncryptionPassword
 * must run after BindSettingsOf, because it acts on the encrypt flag set there and adds the
 * password to the same settings. Options that contradict each other or would have no effect are
 * refused with UsageError at several points along the way. Summarise merges the counts of the
 * choosing step with those of the binding step into one line.
 */
#include "tools/pack/PictureOptions.h"

#include <random>

#include "archive/ArchivePassword.h"
#include "archive/PLConst.h"
#include "platform/Format.h"
#include "platform/PasswordFile.h"
#include "platform/ReportLine.h"
#include "platform/StandardStreams.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"
#include "tools/pack/PictureFitting.h"

namespace ssaver::tools {
namespace {

// true marks an option that takes a value (--quality N), false a bare switch, and the third field
// is a short form (-j). The functions below look options up by these strings, so a name changed
// here must change there and in the help text too.
constexpr CommandOption kPictureOptions[] = {
    {"password-file", true}, {"fit", true},
    {"quality", true},       {"order", true},
    {"seed", true},          {"from-list", true},
    {"name", true},          {"jobs", true, "j"},
    {"compress", false},     {"encrypt", false},
    {"orient", false},       {"null", false},
    {"verbose", false},      {"keep-metadata", false},
};

// The limits and defaults told here are kept elsewhere in code: the list limits in
// PictureInputs.h, quality 1 to 100 with 90 as default in BindSettingsOf. Change both together.
constexpr ToolHelpSection kPictureOptionsHelp{kPictureOptionsHelpOrder,
                                              R"(Picture options (bind and add):
  --from-list LIST  also the PICTUREs named in LIST (a file, a pipe or a
               FIFO; "-": standard input), one a line, after those on the
               command line; at most 65535 paths of 4096 bytes
  --null       LIST separates its names with NUL bytes, not line breaks
  --name NAME  the entry name of the picture from standard input
               (default: stdin); a base name: not empty, not . or .., no
               / or \
  --fit WxH    scale every picture larger than W x H pixels down to fit
               (aspect kept, never enlarged), turned upright by its EXIF
               orientation, and store it as a baseline JPEG whose only
               metadata is its date taken; JPEG pictures that fit, are upright
               and are in sRGB keep their picture data byte for byte but lose
               their metadata but the date taken (EXIF with any GPS position,
               XMP, IPTC, comments, bytes after the image).
               "--fit screen" fits to the size of the current display.
  --orient     turn pictures upright by their EXIF orientation, without loss
               where their size allows (otherwise re-encoded); pictures
               already upright lose their metadata as with --fit
  --keep-metadata  with --fit or --orient, store the JPEG pictures that need
               no change as they are, metadata included.
               With --fit or --orient, a JPEG picture whose ICC profile is of
               another colour space than sRGB is converted to sRGB and
               re-encoded; without them every JPEG picture keeps its bytes.
  --quality N  JPEG quality of re-encoded pictures, 1 to 100 (default 90);
               colour at half resolution (4:2:0) unless the source has it
               at full resolution (4:4:4 JPEG, PNG, TIFF, lossless WebP)
  --order ORDER  catalogue order, which is the show's order: name (entry
               name bytes), mtime (oldest file first), exif-date (oldest
               EXIF date taken first, of every format; pictures without one
               last) or shuffle;
               by default the order given. Ties keep the order given.
  --seed N     the shuffle for --order shuffle (0 to 2^64-1): the same N
               gives the same order; without it every bind shuffles anew
  --compress   store an entry as one zlib stream (level 9) when that makes it
               at least 1 % smaller (JPEG files rarely get there)
  --encrypt    encrypt each entry with Blowfish under a key made from the
               password (after compressing); an empty password is refused
  --password-file PWFILE  the password to encrypt with (see below);
               accepted only with --encrypt
  -j, --jobs N  pictures prepared at once (default: one per core; fewer
               when the memory free would not hold N jobs of the largest
               picture, at 12 bytes a pixel); the archive is the same
               whatever N is
  --verbose    print the summary line also when standard error is not a
               terminal. On a terminal a progress line (count, picture,
               rate, time left) is shown while pictures are prepared, and a
               summary (pictures and skipped files, each by kind, scaled,
               unreachable, megabytes in and out) at the end.

)"};

// Constructed during static initialisation; the section it refers to is constexpr, so it is ready
// whatever order the source files initialise in.
const ToolHelpSectionRegistration kRegistration{kPictureOptionsHelp};

// Decimal megabytes, not MiB: 2500000 bytes print as "2.5 MB" and 1048576 as "1.0 MB".
std::string Megabytes(std::int64_t bytes) {
  return FormatText("%.1f MB", static_cast<double>(bytes) / 1e6);
}

// " (3 JPEG, 1 HEIF, 2 other)" for the kinds with a count; nothing when all are 0.
std::string ByKind(const KindCounts& counts, std::size_t other) {
  std::string text;
  // The index is cast back to TPictureKind, so KindCounts must be indexed by the enumerator's
  // value, running from 0 to kPictureKindCount - 1.
  for (int kind = 0; kind < kPictureKindCount; ++kind) {
    if (counts[kind] == 0) continue;
    text += FormatText("%s%zu %s", text.empty() ? "" : ", ", counts[kind],
                       PictureKindName(static_cast<TPictureKind>(kind)));
  }
  if (other > 0) text += FormatText("%s%zu other", text.empty() ? "" : ", ", other);
  return text.empty() ? text : " (" + text + ")";
}

}  // namespace

std::vector<CommandOption> WithPictureOptions(std::initializer_list<CommandOption> more) {
  std::vector<CommandOption> options(std::begin(kPictureOptions), std::end(kPictureOptions));
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// listFile and stdinName are the pointers Value returned, null when the option is absent, not
// copies: the strings behind them must outlive the request.
PictureRequest PictureRequestOf(const CommandArguments& arguments, std::vector<std::string> named) {
  PictureRequest request;
  request.named = std::move(named);
  request.listFile = arguments.Value("from-list");
  request.nulSeparated = arguments.Has("null");
  if (request.nulSeparated && request.listFile == nullptr) {
    throw UsageError("--null applies to --from-list, which is not given");
  }
  request.stdinName = arguments.Value("name");
  // Both separators are refused on every platform, so "trip/a" and "trip\a" fail alike. Only the
  // exact names . and .. are refused; "..a" passes.
  if (const std::string* name = request.stdinName) {
    // An entry name is a base name: the show's names never reach into folders.
    if (name->empty() || *name == "." || *name == ".." ||
        name->find_first_of("/\\") != std::string::npos) {
      throw UsageError("--name takes a base name (no folder, not . or ..), not \"" + *name + "\"");
    }
  }
  if (const std::string* order = arguments.Value("order")) request.order = ParseShowOrder(*order);
  // Has to follow the parsing of --order, since it judges the order just stored; without --order
  // the request's default order counts.
  if (arguments.Has("seed") && request.order != ShowOrder::Shuffle) {
    throw UsageError("--seed applies to --order shuffle");
  }
  if (const std::optional<std::uint64_t> seed = arguments.Number<std::uint64_t>("seed")) {
    request.seed = *seed;
  } else {
    // Two draws fill the 64 bits, the first shifted into the upper half: draws of 1 and 2 give
    // 0x0000000100000002. A seed is drawn for the other orders as well.
    request.seed =
        (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  }
  return request;
}

BindSettings BindSettingsOf(const CommandArguments& arguments) {
  BindSettings settings;
  if (const std::string* fit = arguments.Value("fit")) settings.processing.fit = ParseFitBox(*fit);
  // --fit implies --orient, so a picture scaled to the box is turned upright too.
  settings.processing.orient = arguments.Has("orient") || settings.processing.fit.has_value();
  settings.processing.quality = arguments.Number<int>("quality", 1, 100).value_or(90);
  settings.processing.keepMetadata = arguments.Has("keep-metadata");
  // Comes after fit and orient are filled in, because Any() judges the settings as they stand.
  // Keeping metadata means something only when a picture could otherwise lose it.
  if (settings.processing.keepMetadata && !settings.processing.Any()) {
    throw UsageError("--keep-metadata applies to pictures kept by --fit or --orient");
  }
  settings.compression =
      arguments.Has("compress") ? TEntryCompression::WhenItGains : TEntryCompression::None;
  settings.encrypt = arguments.Has("encrypt");
  // A value outside 1 to 256 does not reach the settings as a job count; DefaultJobs() stands in
  // only when --jobs is absent.
  settings.jobs = arguments.Number<unsigned>("jobs", 1, 256).value_or(DefaultJobs());
  return settings;
}

void ChooseEncryptionPassword(const CommandArguments& arguments, const std::string& command,
                              SecretString& fromFile, BindSettings& settings) {
  const std::string* file = arguments.Value("password-file");
  if (file != nullptr && !settings.encrypt) {
    throw UsageError(command + " --password-file needs --encrypt");
  }
  // Leaves settings.password untouched, and keeps ArchivePassword() from being called for a plain
  // bind.
  if (!settings.encrypt) return;
  if (file != nullptr) fromFile = ReadPasswordFile(*file);
  // A password file that is given decides alone: if the password from it is empty, the next line
  // refuses it instead of falling back to the archive password setting.
  const std::string& password = file != nullptr ? fromFile.str() : ArchivePassword();
  if (password.empty()) throw Exception(kEmptyEntryPassword);
  // The address is stored, not a copy. With a password file it points into fromFile, which the
  // caller must therefore neither destroy nor reassign while settings is in use.
  settings.password = &password;
}

void Summarise(const CommandArguments& arguments, const BindTotals& totals,
               const ChosenPictures& chosen) {
  if (!arguments.Has("verbose") && !StandardErrorIsTerminal()) return;
  // A copy, since the counts of pictures found unreadable while choosing are added to those found
  // while binding, and chosen is const.
  KindCounts unreadable = chosen.unreadable;
  std::size_t skipped = chosen.skipped;
  for (int kind = 0; kind < kPictureKindCount; ++kind) {
    unreadable[kind] += totals.unreadable[kind];
    // Runs after the addition above, so both sources are counted once. With chosen.skipped 2 and
    // one unreadable JPEG from each step, unreadable holds 2 and skipped ends at 4, printed as "4
    // skipped (2 JPEG, 2 other)".
    skipped += unreadable[kind];
  }
  // The strings behind the c_str() calls are temporaries that live until the end of this whole
  // statement; FormatText must be done with them by then, so do not split the pointers off into
  // variables.
  WriteReportLine(
      kPackToolName,
      FormatText("%zu pictures%s, %zu scaled, %zu skipped%s, %zu unreachable, %s in -> %s out",
                 totals.pictures, ByKind(totals.taken, 0).c_str(), totals.scaled, skipped,
                 ByKind(unreadable, chosen.skipped).c_str(), chosen.unreachable,
                 Megabytes(totals.bytesIn).c_str(), Megabytes(totals.bytesOut).c_str()));
}

}  // namespace ssaver::tools
