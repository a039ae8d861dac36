#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TemporaryFile.h"

namespace ssaver {

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::unique_ptr<TFileStream> CreateTemporaryFile() {
  const std::string folder = TemporaryFolder();
  // An unnamed file where the system and the file system offer one; else a
  // private named one, removed at once.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string path = folder + "/ssaver-XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(path.c_str());
  }
  if (fd < 0) {
    throw EStreamError(FormatText(kTemporaryFileCreateError, folder.c_str()),
                       LastSystemErrorText());
  }
  return std::make_unique<TFileStream>(fd, "temporary file in " + folder);
}

}  // namespace ssaver
