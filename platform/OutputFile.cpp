#include "platform/OutputFile.h"

#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/RemoveOnSignal.h"
#include "platform/System.h"

namespace ssaver {

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)), target_(path_) {
  const FileInfo info = GetFileInfo(path_);
  if (info.kind == FileKind::Directory) throw EFCreateError(path_, "is a directory");
  if (info.kind == FileKind::Other) {
    // Devices, FIFOs, terminals and pipes are written as they are.
    OpenInPlace();
    inPlace_ = true;
    return;
  }
  if (info.kind == FileKind::Regular) {
    // Through a symbolic link: the file it leads to is replaced, the link kept.
    target_ = FollowLink();
    existed_ = true;
  }
  const std::size_t slash = target_.find_last_of(kPathSeparators);
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  CreateTemporary(folder + "." + name + ".");
}

TOutputFile::~TOutputFile() {
  if (!committed_ && !inPlace_) {
    stream_.reset();
    RemoveTemporary();
  }
}

void TOutputFile::Commit(bool executable) {
  if (committed_) return;
  if (!inPlace_) MakeDurable(executable);
  stream_.reset();
  if (!inPlace_) Replace();
  committed_ = true;
}

}  // namespace ssaver
