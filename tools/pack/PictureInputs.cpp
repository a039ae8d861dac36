#include "tools/pack/PictureInputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "archive/ArchiveFormat.h"
#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/Format.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "platform/NameEscaping.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

namespace fs = std::filesystem;

// A folder walk: every regular file below the named folder, links followed,
// each folder once (so no link can make the walk loop or give a picture
// twice), and what could not be reached named on standard error.
class FolderWalk {
 public:
  explicit FolderWalk(PictureInputs& inputs) : inputs_(inputs) {}

  void Walk(const std::string& top) {
    std::vector<std::string> files;
    if (!Enter(top)) {
      throw Exception(FormatText("Cannot read folder %s: %s", top.c_str(), failure_.c_str()));
    }
    Below(top, files);
    std::sort(files.begin(), files.end());
    for (std::string& file : files) inputs_.pictures.push_back({std::move(file), true, false});
  }

 private:
  // Marks folder as walked; false (with failure_ set) when it was already,
  // or cannot be examined.
  bool Enter(const std::string& folder) {
    const FileInfo info = GetFileInfo(folder);
    if (!info.identity) {
      std::error_code error;
      static_cast<void>(fs::status(folder, error));
      failure_ = error ? error.message() : "it cannot be examined";
      return false;
    }
    return walked_.insert({info.identity->device, info.identity->inode}).second;
  }

  void Unreachable(const std::string& path, const std::string& reason) {
    ++inputs_.unreachable;
    const std::string line = FormatText("cannot reach %s: %s", path.c_str(), reason.c_str());
    std::fprintf(stderr, "ssaver-pack: %s\n", EscapeText(line).c_str());
  }

  void Below(const std::string& folder, std::vector<std::string>& files) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return Unreachable(folder, error.message());
    std::vector<std::string> folders;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
      std::string path = it->path().string();
      const fs::file_status status = it->status(error);
      if (error) {
        // A dangling link, a path too long for the system, a folder that
        // may be read but not searched.
        Unreachable(path, error.message());
        error.clear();
      } else if (fs::is_regular_file(status)) {
        files.push_back(std::move(path));
      } else if (fs::is_directory(status)) {
        folders.push_back(std::move(path));
      } else {
        ++inputs_.skipped;
      }
    }
    if (error) Unreachable(folder, error.message());
    std::sort(folders.begin(), folders.end());
    for (const std::string& sub : folders) {
      if (Enter(sub)) {
        Below(sub, files);
      } else if (!failure_.empty()) {
        Unreachable(sub, failure_);
      }
      failure_.clear();
    }
  }

  PictureInputs& inputs_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> walked_;
  std::string failure_;
};

void AddNamed(const std::string& path, PictureInputs& inputs) {
  if (IsStdinPath(path)) {
    inputs.pictures.push_back({path, false, true});
    return;
  }
  if (GetFileInfo(path).kind == FileKind::Directory) {
    FolderWalk(inputs).Walk(path);
  } else {
    inputs.pictures.push_back({path, false, false});
  }
}

// The paths of a list, read in pieces and split as they come, so that a list
// past the limits is refused before it fills the memory.
std::vector<std::string> ReadPathList(TStream& source, const std::string& name, bool nulSeparated) {
  const char separator = nulSeparated ? '\0' : '\n';
  std::vector<std::string> paths;
  std::string path;
  const auto take = [&] {
    if (path.empty()) return;
    if (static_cast<std::int64_t>(paths.size()) >= archive_format::kMaxEntries) {
      throw Exception(
          FormatText("The list %s names more than 65535 pictures, the most an "
                     "archive holds",
                     name.c_str()));
    }
    paths.push_back(std::move(path));
    path.clear();
  };
  char chunk[1 << 16];
  std::uint64_t separators = 0;
  while (const std::size_t n = ReadSome(source, chunk, sizeof chunk)) {
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] != separator) {
        path += chunk[i];
        if (path.size() > kMaxListedPath) {
          throw Exception(FormatText("The list %s holds a path longer than %zu bytes", name.c_str(),
                                     kMaxListedPath));
        }
        continue;
      }
      take();
      // Empty lines cost nothing but time: a list of nothing else (read from
      // a device that never ends) must end too.
      if (++separators > kMaxListedSeparators) {
        throw Exception(
            FormatText("The list %s is longer than any list of 65535 pictures", name.c_str()));
      }
    }
  }
  take();
  return paths;
}

}  // namespace

void RefuseUnlessRegular(const std::string& path) {
  const FileInfo info = GetFileInfo(path);
  if (info.kind == FileKind::Missing) throw EFOpenError(path, LastSystemErrorText());
  if (info.kind == FileKind::Directory) throw EFOpenError(path, "is a directory");
  // A FIFO without a writer would block the open.
  if (info.kind == FileKind::Other) throw EFOpenError(path, "not a regular file");
}

bool IsStdinPath(const std::string& path) {
  return path == "-" || path == "/dev/stdin";
}

std::string ReadStdinPicture() {
  static const char* const kTooLarge =
      "The picture on standard input is larger than the 2 GiB an archive entry may hold";
  // A file says its size at once; a pipe is counted as it comes.
  if (StandardInputIsRegularFile()) {
    TStream& in = StandardInput();
    if (in.Size() - in.Position() > archive_format::kMaxInt32) throw Exception(kTooLarge);
  }
  std::string bytes;
  char chunk[1 << 16];
  while (const std::size_t n = ReadStdin(chunk, sizeof chunk)) {
    if (bytes.size() + n > static_cast<std::size_t>(archive_format::kMaxInt32)) {
      throw Exception(
          "The picture on standard input is larger than the 2 GiB an archive entry "
          "may hold");
    }
    bytes.append(chunk, n);
  }
  return bytes;
}

PictureInputs CollectPictureInputs(const std::vector<std::string>& named,
                                   const std::string* listFile, bool nulSeparated) {
  PictureInputs inputs;
  for (const std::string& path : named) AddNamed(path, inputs);
  if (listFile != nullptr) {
    std::vector<std::string> paths;
    if (IsStdinPath(*listFile)) {
      paths = ReadPathList(StandardInput(), "on standard input", nulSeparated);
    } else {
      // A pipe or a FIFO too (--from-list <(find ...)); only a folder is refused.
      if (GetFileInfo(*listFile).kind == FileKind::Directory) {
        throw EFOpenError(*listFile, "is a directory");
      }
      TFileStream file(*listFile, FileOpen::Read, FileShare::DenyNone);
      paths = ReadPathList(file, *listFile, nulSeparated);
    }
    for (const std::string& path : paths) AddNamed(path, inputs);
  }
  return inputs;
}

}  // namespace ssaver::tools
