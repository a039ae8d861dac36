#include "tools/pack/PictureInputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/Format.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

namespace fs = std::filesystem;

// Every regular file below folder, sorted by path bytes; counts the rest.
void WalkFolder(const std::string& folder, PictureInputs& inputs) {
  std::vector<std::string> files;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
  const auto fail = [&](const std::error_code& e, const std::string& where) {
    throw Exception(FormatText("Cannot read folder %s: %s", where.c_str(), e.message().c_str()));
  };
  if (error) fail(error, folder);
  for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) fail(error, folder);
    std::string path = it->path().string();
    // Symbolic links to files count as files; links to folders are not
    // followed, so no walk can loop.
    const fs::file_status status = it->status(error);
    if (error) {
      ++inputs.skipped;  // a dangling link
      error.clear();
      continue;
    }
    if (fs::is_regular_file(status)) {
      files.push_back(std::move(path));
    } else if (!fs::is_directory(status)) {
      ++inputs.skipped;
    } else if (it->is_symlink()) {
      ++inputs.skipped;
    }
  }
  if (error) fail(error, folder);
  std::sort(files.begin(), files.end());
  for (std::string& file : files) inputs.pictures.push_back({std::move(file), true, false});
}

void AddNamed(const std::string& path, PictureInputs& inputs) {
  if (IsStdinPath(path)) {
    inputs.pictures.push_back({path, false, true});
    return;
  }
  if (GetFileInfo(path).kind == FileKind::Directory) {
    WalkFolder(path, inputs);
  } else {
    inputs.pictures.push_back({path, false, false});
  }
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

std::vector<std::string> SplitPathList(const std::string& text, bool nulSeparated) {
  const char separator = nulSeparated ? '\0' : '\n';
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) paths.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

PictureInputs CollectPictureInputs(const std::vector<std::string>& named,
                                   const std::string* listFile, bool nulSeparated) {
  PictureInputs inputs;
  for (const std::string& path : named) AddNamed(path, inputs);
  if (listFile != nullptr) {
    std::string text;
    if (IsStdinPath(*listFile)) {
      text = ReadToEnd(StandardInput());
    } else {
      RefuseUnlessRegular(*listFile);
      TFileStream file(*listFile, FileOpen::Read, FileShare::DenyNone);
      text = ReadToEnd(file);
    }
    for (const std::string& path : SplitPathList(text, nulSeparated)) AddNamed(path, inputs);
  }
  return inputs;
}

}  // namespace ssaver::tools
