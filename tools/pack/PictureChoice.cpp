/*
 * Turns the files, folders, list and standard input of a request into named pictures in show
 * order. The inputs are collected first, then each is read for its facts. An unrecognised or
 * unreadable picture is counted and passed over when a folder walk found it, but raises an
 * exception when it was named directly. The loop fills named, keys and chosen.pictures in step, so
 * one index means the same picture in each. Entry names are settled after the loop and before
 * sorting, because the sort keys carry the final names.
 */
#include "tools/pack/PictureChoice.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "picture/PictureFactsReading.h"
#include "picture/jpeg/JpegError.h"
#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/Format.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "tools/common/ToolSupport.h"
#include "tools/pack/EntryNaming.h"
#include "tools/pack/PictureInputs.h"

namespace ssaver::tools {
namespace {

constexpr const char* kNotAPicture =
    "%s is not a picture of a format the binder reads (JPEG, HEIF, AVIF, PNG, WebP, TIFF)";

// Whether a file found in a folder is the bind's own output in the making:
// its base name is unpredictable, so only a file of that name is looked at.
bool IsOwnTemporary(const std::string& path, const std::string& ownTemporary) {
  if (ownTemporary.empty() || BaseName(path) != BaseName(ownTemporary)) return false;
  const FileInfo found = GetFileInfo(path), own = GetFileInfo(ownTemporary);
  // The first test matters: two files without an identity would otherwise compare equal.
  return found.identity && found.identity == own.identity;
}

}  // namespace

ChosenPictures ChoosePictures(const PictureRequest& request,
                              const std::vector<std::string>& takenNames) {
  const bool listOnStdin = request.listFile != nullptr && IsStdinPath(*request.listFile);
  // Checked before the list is read, so a request that must fail does not use up standard input. A
  // "-" written inside the list itself is caught in the loop, through stdinTaken.
  if (listOnStdin && std::any_of(request.named.begin(), request.named.end(), IsStdinPath)) {
    throw UsageError("standard input can be read only once");
  }
  const PictureInputs inputs =
      CollectPictureInputs(request.named, request.listFile, request.nulSeparated);

  ChosenPictures chosen;
  chosen.skipped = inputs.skipped;
  chosen.unreachable = inputs.unreachable;
  std::vector<NamedPicture> named;
  std::vector<OrderKey> keys;
  bool stdinTaken = listOnStdin;
  // Kept apart from stdinTaken because a list on standard input uses it up without giving a
  // picture, and --name must still be refused then.
  bool pictureFromStdin = false;
  for (const PictureInput& input : inputs.pictures) {
    if (input.inFolder && IsOwnTemporary(input.path, request.ownTemporary)) continue;
    BindPicture picture{input.path, BaseName(input.path), nullptr};
    OrderKey key;
    if (input.fromStdin) {
      if (stdinTaken) throw UsageError("standard input can be read only once");
      stdinTaken = true;
      pictureFromStdin = true;
      picture.path = "standard input";
      picture.name = request.stdinName ? *request.stdinName : "stdin";
      picture.bytes = std::make_shared<const std::string>(ReadStdinPicture());
      // Standard input is given no file time to sort by, so the moment of reading stands in for
      // it.
      key.mtime = std::filesystem::file_time_type::clock::now();
    } else {
      // Folders hold only regular files here; a named pipe or device is refused.
      if (!input.inFolder) RefuseUnlessRegular(input.path);
      std::error_code error;
      key.mtime = std::filesystem::last_write_time(input.path, error);
      if (error) throw EFOpenError(input.path, error.message());
    }
    std::optional<TPictureFacts> facts =
        picture.bytes ? ReadPictureFacts(std::as_bytes(std::span(*picture.bytes)))
                      : ReadPictureFileFacts(input.path);
    if (!facts) {
      if (input.inFolder) {
        ++chosen.skipped;
        continue;
      }
      throw Exception(FormatText(kNotAPicture, picture.path.c_str()));
    }
    if (!facts->unreadable.empty()) {
      if (input.inFolder) {
        ++chosen.unreadable[static_cast<std::size_t>(facts->kind)];
        continue;
      }
      throw Exception(FormatText("Cannot read picture %s: %s", picture.path.c_str(),
                                 facts->unreadable.c_str()));
    }
    picture.kind = facts->kind;
    // Widened before multiplying: 65535 x 65535 is 4294836225, more than a 32-bit int holds.
    picture.pixels = std::int64_t{facts->width} * facts->height;
    picture.inFolder = input.inFolder;
    // A picture from standard input keeps its name as given, even when it is not a JPEG.
    if (picture.kind != TPictureKind::Jpeg && !input.fromStdin) {
      picture.name = WithJpegExtension(picture.name);
    }
    // The show would fail on it every time it came round.
    if (std::int64_t{facts->width} * facts->height > kMaxPicturePixels) {
      // The side of a square with as many pixels as the limit, cut to a whole number. The
      // message's 2^%d holds only while the limit is a power of two, since countr_zero counts
      // trailing zero bits: 10 for 1024.
      const auto side = static_cast<long long>(std::sqrt(static_cast<double>(kMaxPicturePixels)));
      throw Exception(
          FormatText("%s is %d x %d pixels: a show decodes pictures of at most %lld pixels (2^%d, "
                     "about %lld x %lld)",
                     picture.path.c_str(), facts->width, facts->height,
                     static_cast<long long>(kMaxPicturePixels),
                     std::countr_zero(static_cast<std::uint64_t>(kMaxPicturePixels)), side, side));
    }
    // Moves the date out of facts, so nothing below may read it from there.
    key.takenAt = std::move(facts->takenAt);
    named.push_back({picture.path, picture.name, input.inFolder});
    keys.push_back(std::move(key));
    // Every path that leaves a picture out comes before these three pushes; a continue between
    // them would shift the indices against each other.
    chosen.pictures.push_back(std::move(picture));
  }
  if (request.stdinName != nullptr && !pictureFromStdin) {
    throw UsageError("--name names the picture from standard input (-), which is not given");
  }

  AssignEntryNames(named, takenNames);
  for (std::size_t i = 0; i < named.size(); ++i) {
    chosen.pictures[i].name = named[i].name;
    keys[i].name = named[i].name;
  }
  std::vector<BindPicture> ordered;
  ordered.reserve(chosen.pictures.size());
  // SortOrder gives indices into the unsorted pictures. Each should come up once, since the move
  // leaves the picture at that index emptied.
  for (const std::size_t i : SortOrder(keys, request.order, request.seed)) {
    ordered.push_back(std::move(chosen.pictures[i]));
  }
  chosen.pictures = std::move(ordered);
  return chosen;
}

}  // namespace ssaver::tools
