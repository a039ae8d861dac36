#include "platform/PrivateFile.h"

#include "platform/Format.h"
#include "platform/PrivateFileOpen.h"

namespace ssaver {

namespace {

TPrivateFile Refused(std::string reason) {
  TPrivateFile file;
  file.status = TPrivateFile::Status::Refused;
  file.reason = std::move(reason);
  return file;
}

std::string LargerThan(std::size_t limit) {
  return FormatText("it is larger than %zu bytes", limit);
}

}  // namespace

TPrivateFile ReadPrivateFile(const std::string& path, std::size_t limit) {
  TPrivateFileOpening opened = OpenPrivateFile(path);
  if (opened.status == TPrivateFile::Status::Missing) return TPrivateFile{};
  if (opened.status == TPrivateFile::Status::Refused) return Refused(std::move(opened.reason));
  if (opened.size > limit) return Refused(LargerThan(limit));
  TPrivateFile file;
  file.status = TPrivateFile::Status::Read;
  std::string& bytes = file.content.Edit();
  // One byte more than the limit tells a file that grew since it was examined.
  bytes.resize(limit + 1);
  const std::int64_t got = opened.stream->Read(bytes.data(), static_cast<std::int64_t>(limit) + 1);
  if (!opened.stream->FailureReason().empty()) {
    file.content.Wipe();
    return Refused(opened.stream->FailureReason());
  }
  if (static_cast<std::size_t>(got) > limit) {
    file.content.Wipe();
    return Refused(LargerThan(limit));
  }
  // Shrinking in place leaves no copy; the tail is wiped with the string.
  SecureZero(bytes.data() + got, bytes.size() - static_cast<std::size_t>(got));
  bytes.resize(static_cast<std::size_t>(got));
  return file;
}

}  // namespace ssaver
