// bind: a new show from a base executable and pictures.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "archive/ArchiveFormat.h"
#include "archive/ArchiveWriter.h"
#include "archive/Pelican.h"
#include "platform/Format.h"
#include "platform/NameEscaping.h"
#include "platform/OutputFile.h"
#include "platform/ReportLine.h"
#include "platform/ScreenSize.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "platform/System.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/BindProgress.h"
#include "tools/pack/PackTool.h"
#include "tools/pack/PictureInputs.h"
#include "tools/pack/PictureOptions.h"
#include "tools/pack/ShowBase.h"

namespace ssaver::tools {
namespace {

// Pictures of more pixels than this are larger than any screen a show meets.
constexpr std::int64_t kLargestScreenPixels = std::int64_t{3840} * 2160;

// Said once after the summary, when it is given: pictures far larger than
// any screen were stored whole, so every showing decodes all their pixels
// again; fitted at bind time they cost a fraction. The estimate scales each
// such picture's bytes by the share of its pixels a fit to the screen keeps
// (1920x1080 when no display answers).
void SuggestFitting(const CommandArguments& arguments, const BindSettings& settings,
                    const ChosenPictures& chosen, const BindTotals& totals) {
  // The summary's own condition.
  if (settings.processing.fit || (!arguments.Has("verbose") && !StandardErrorIsTerminal())) {
    return;
  }
  const ScreenSize screen = CurrentScreenSize().value_or(ScreenSize{1920, 1080});
  const double screenPixels = static_cast<double>(screen.width) * screen.height;
  std::size_t large = 0;
  double saved = 0;
  for (const BindPicture& picture : chosen.pictures) {
    if (picture.pixels <= kLargestScreenPixels) continue;
    ++large;
    std::error_code error;
    const double bytes = picture.bytes
                             ? static_cast<double>(picture.bytes->size())
                             : static_cast<double>(std::filesystem::file_size(picture.path, error));
    if (!error) saved += bytes * std::max(0.0, 1 - screenPixels / picture.pixels);
  }
  if (large == 0) return;
  const double fitted = std::max(0.0, static_cast<double>(totals.bytesOut) - saved);
  WriteReportLine(
      kPackToolName,
      FormatText("%zu %s larger than 3840x2160: --fit screen makes the show smaller and cheaper "
                 "to run (%.1f MB now, about %.1f MB fitted to %dx%d)",
                 large, large == 1 ? "picture is" : "pictures are",
                 static_cast<double>(totals.bytesOut) / 1e6, fitted / 1e6, screen.width,
                 screen.height));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// --base wins; else the base of the platform --for names (by default the
// tool's own), beside the tool or where a package installs it. A base chosen
// for a platform, by --for or by default, must be a program of it; --base
// alone takes any file.
std::string BaseOf(const CommandArguments& arguments) {
  const std::string* platformName = arguments.Value("for");
  const TShowPlatform platform = platformName ? ShowPlatformNamed(*platformName) : ToolPlatform();
  const std::string* named = arguments.Value("base");
  const std::string base =
      named ? *named : FirstBase(platform, BasePlaces(platform, FolderOf(RunningExecutablePath())));
  if (platformName || !named) CheckBaseFor(platform, base);
  return base;
}

int RunBind(const CommandArguments& arguments) {
  const std::string* output = arguments.Value("output");
  if (output == nullptr) throw UsageError("bind needs --output OUT");
  const std::vector<std::string>& named = arguments.Operands();
  if (named.empty() && !arguments.Has("from-list")) {
    throw UsageError("bind needs at least one picture");
  }
  BindSettings settings = BindSettingsOf(arguments);
  PictureRequest request = PictureRequestOf(arguments, named);
  SecretString passwordFromFile;
  ChooseEncryptionPassword(arguments, "bind", passwordFromFile, settings);

  const std::string base = BaseOf(arguments);
  std::vector<std::string> inputs = {base};
  for (const std::string& path : named) {
    if (!IsStdinPath(path)) inputs.push_back(path);
  }
  if (request.listFile && !IsStdinPath(*request.listFile)) inputs.push_back(*request.listFile);
  RefuseOutputOverInput(*output, inputs);

  // A base that was bound before gives only its executable part: an old
  // archive never travels along inside the new one.
  TExtractFromEXE baseReader;
  baseReader.ExeFileName = base;
  std::int64_t executableSize = baseReader.ExecutableSize();
  try {
    baseReader.ReadSettings();
  } catch (const ESettingsError&) {
    // Carried along it would keep the new show from ever starting; the base
    // itself stays as it is.
    std::fprintf(stderr,
                 "ssaver-pack: warning: the settings record of %s is damaged; the show is bound "
                 "without it\n",
                 EscapeText(base).c_str());
    executableSize = baseReader.ExecutableSizeWithoutSettings();
  }

  // The output is set up first, so that it is cleaned up whatever ends the
  // bind from here on, also a signal while standard input is read.
  TOutputFile out(*output);
  request.ownTemporary = out.TemporaryPath();
  const ChosenPictures chosen = ChoosePictures(request);
  if (chosen.pictures.empty()) throw Exception("No pictures to bind");
  if (static_cast<std::int64_t>(chosen.pictures.size()) > archive_format::kMaxEntries) {
    throw Exception(FormatText("Too many pictures (%zu): an archive holds at most 65535",
                               chosen.pictures.size()));
  }
  // Pictures found in folders may include the output itself.
  inputs.clear();
  for (const BindPicture& picture : chosen.pictures) {
    if (!picture.bytes) inputs.push_back(picture.path);
  }
  RefuseOutputOverInput(*output, inputs);
  {
    TFileStream exe(base, FileOpen::Read, FileShare::DenyNone);
    if (executableSize > 0) out.Stream().CopyFrom(exe, executableSize);
  }
  TArchiveWriter writer(out.Stream());
  BindProgress progress(chosen.pictures.size(), StandardErrorIsTerminal());
  const BindTotals totals = AddPictures(writer, chosen.pictures, settings, progress);
  writer.Finish();
  out.Commit(true);
  progress.Finish();
  Summarise(arguments, totals, chosen);
  SuggestFitting(arguments, settings, chosen, totals);
  return kExitOk;
}

const std::vector<CommandOption> kOptions =
    WithPictureOptions({{"output", true}, {"base", true}, {"for", true}});

const ToolCommand kBindCommand{
    .name = "bind",
    .summary = nullptr,
    .help = R"(bind      Writes OUT: the executable part of EXE (the bytes before an archive
          it may already carry) followed by an archive of the pictures, each
          entry named by its file's base name. Without --base, EXE is the
          screen saver for the platform --for names (linux or windows; by
          default the one ssaver-pack runs on): ssaver (Linux) or ssaver.scr
          (Windows) beside ssaver-pack; for Windows on Linux, else
          /usr/share/ssaver/windows/ssaver.scr, where the Debian package puts
          it. None found is an error naming where it looked. --base EXE wins
          over --for. A base for a platform (found, or named with --for) must
          be a program of it: PE for Windows, ELF for Linux. OUT is made executable and replaced in one step, never
          left half written. Refused, with nothing
          written, when no picture is found, a picture named directly cannot
          be read, is not a picture of a format below or its decoder refuses
          it (the decoder's reason is given), two pictures named directly
          would get the same entry name, OUT is one of the inputs, or the
          archive would break its format's limits (65535 entries, names of
          65535 bytes, entries and archive of 2 GiB, compressed entries of
          1 GiB).

          A PICTURE is a picture file, a folder, or "-" (also "/dev/stdin")
          for one picture read from standard input (at most 2 GiB). Formats, recognised by
          content, never by name: JPEG, HEIF/HEIC, AVIF, PNG, WebP, TIFF. A
          picture of another format than JPEG is stored as a baseline JPEG
          at --quality: upright, in sRGB, at full size or fitted by --fit,
          with no metadata but its date taken; its entry name is its base
          name with the extension changed to .jpg (IMG_0001.HEIC:
          IMG_0001.jpg). Of a file
          with several images the primary one (first page, first frame) is
          taken; alpha is composited onto black. Folders are walked with
          their subfolders, in the order of their paths' bytes, following
          links to folders and walking each folder once; their files that
          are no picture of these formats, or that the decoder refuses, are
          skipped and counted; what cannot be reached is named and counted
          as unreachable. A picture of more than 2^27 pixels (the most a
          show decodes) is refused. A folder's picture whose entry name is
          taken gets a number: beach.jpg, beach-2.jpg, beach-3.jpg.

)",
    .options = kOptions,
    .run = RunBind,
    .usage =
        "  ssaver-pack bind --output OUT [--base EXE | --for linux|windows] [PICTURE OPTIONS] "
        "PICTURE...\n",
    .order = kBindHelpOrder,
};

const ToolCommandRegistration kRegistration{kBindCommand};

}  // namespace
}  // namespace ssaver::tools
