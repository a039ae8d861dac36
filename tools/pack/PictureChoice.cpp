#include "tools/pack/PictureChoice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "picture/JpegError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "tools/common/ToolSupport.h"
#include "tools/pack/EntryNaming.h"
#include "tools/pack/PictureInputs.h"
#include "tools/pack/PictureSurvey.h"

namespace ssaver::tools {
ChosenPictures ChoosePictures(const PictureRequest& request,
                              const std::vector<std::string>& takenNames) {
  const bool listOnStdin = request.listFile != nullptr && IsStdinPath(*request.listFile);
  if (listOnStdin && std::any_of(request.named.begin(), request.named.end(), IsStdinPath)) {
    throw UsageError("standard input can be read only once");
  }
  const PictureInputs inputs =
      CollectPictureInputs(request.named, request.listFile, request.nulSeparated);
  const bool wantDate = request.order == ShowOrder::ExifDate;

  ChosenPictures chosen;
  chosen.skipped = inputs.skipped;
  chosen.unreachable = inputs.unreachable;
  std::vector<NamedPicture> named;
  std::vector<OrderKey> keys;
  bool stdinTaken = listOnStdin;
  bool pictureFromStdin = false;
  for (const PictureInput& input : inputs.pictures) {
    BindPicture picture{input.path, BaseName(input.path), nullptr};
    OrderKey key;
    std::optional<PictureFacts> facts;
    if (input.fromStdin) {
      if (stdinTaken) throw UsageError("standard input can be read only once");
      stdinTaken = true;
      pictureFromStdin = true;
      picture.path = "standard input";
      picture.name = request.stdinName ? *request.stdinName : "stdin";
      picture.bytes = std::make_shared<const std::string>(ReadStdinPicture());
      key.mtime = std::filesystem::file_time_type::clock::now();
    } else {
      // Folders hold only regular files here; a named pipe or device is refused.
      if (!input.inFolder) RefuseUnlessRegular(input.path);
      std::error_code error;
      key.mtime = std::filesystem::last_write_time(input.path, error);
      if (error) throw EFOpenError(input.path, error.message());
    }
    facts = picture.bytes ? SurveyPicture(std::as_bytes(std::span(*picture.bytes)), wantDate)
                          : SurveyPictureFile(input.path, wantDate);
    if (!facts) {
      if (input.inFolder) {
        ++chosen.skipped;
        continue;
      }
      throw Exception(FormatText("%s is not a JPEG picture", picture.path.c_str()));
    }
    // The show would fail on it every time it came round.
    if (std::int64_t{facts->width} * facts->height > kMaxPicturePixels) {
      throw Exception(FormatText(
          "%s is %d x %d pixels: a show decodes pictures of at most 134217728 pixels (2^27, "
          "about 11585 x 11585)",
          picture.path.c_str(), facts->width, facts->height));
    }
    key.takenAt = std::move(facts->takenAt);
    named.push_back({picture.path, picture.name, input.inFolder});
    keys.push_back(std::move(key));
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
  for (const std::size_t i : SortOrder(keys, request.order, request.seed)) {
    ordered.push_back(std::move(chosen.pictures[i]));
  }
  chosen.pictures = std::move(ordered);
  return chosen;
}

}  // namespace ssaver::tools
