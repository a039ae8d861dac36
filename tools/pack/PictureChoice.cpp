#include "tools/pack/PictureChoice.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Streams.h"
#include "tools/common/ToolSupport.h"
#include "tools/pack/EntryNaming.h"
#include "tools/pack/NameEscaping.h"
#include "tools/pack/PictureInputs.h"
#include "tools/pack/PictureSurvey.h"

namespace ssaver::tools {
namespace {

// All of a file that has no size to go by (a pipe, a device).
std::shared_ptr<const std::string> ReadStream(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  auto bytes = std::make_shared<std::string>();
  char chunk[1 << 16];
  for (std::int64_t n; (n = file.Read(chunk, sizeof chunk)) > 0;) {
    bytes->append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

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
      if (request.stdinName == nullptr) {
        throw UsageError("a picture from standard input needs --name NAME");
      }
      stdinTaken = true;
      pictureFromStdin = true;
      picture.path = "standard input";
      picture.name = *request.stdinName;
      picture.bytes = std::make_shared<const std::string>(ReadAllStdin());
      clock_gettime(CLOCK_REALTIME, &key.mtime);
    } else {
      struct stat info {};
      if (::stat(input.path.c_str(), &info) != 0) {
        throw Exception(FormatText("Cannot open file %s: %s", EscapeName(input.path).c_str(),
                                   std::strerror(errno)));
      }
      key.mtime = info.st_mtim;
      // A pipe can be read once: keep what it gave.
      if (!S_ISREG(info.st_mode)) picture.bytes = ReadStream(input.path);
    }
    facts = picture.bytes ? SurveyPicture(std::as_bytes(std::span(*picture.bytes)), wantDate)
                          : SurveyPictureFile(input.path, wantDate);
    if (!facts) {
      if (input.inFolder) {
        ++chosen.skipped;
        continue;
      }
      throw Exception(FormatText("%s is not a JPEG picture", EscapeName(picture.path).c_str()));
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
