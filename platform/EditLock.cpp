#include "platform/EditLock.h"

#include "platform/FileInfo.h"
#include "platform/LockedFile.h"

namespace ssaver {

TEditLock::TEditLock(const std::string& path, const std::function<void()>& onWait) {
  bool waited = false;
  for (;;) {
    auto file = std::make_unique<TLockedFile>(path);
    if (!file->Lock(false)) {
      if (!waited && onWait) onWait();
      waited = true;
      file->Lock(true);
    }
    // The editor waited for may have replaced the file: lock the new one.
    if (GetFileInfo(path).identity == file->Identity()) {
      file_ = std::move(file);
      return;
    }
  }
}

TEditLock::~TEditLock() = default;

}  // namespace ssaver
