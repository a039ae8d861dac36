/*
 * Turns what OpenPrivateFile hands over into the secret's bytes, or into a refusal with its
 * reason. The limit is applied twice: to the size examined at opening, before anything is read,
 * and to the bytes as they are read.
 */
#include "platform/PrivateFile.h"

#include "platform/BoundedSecret.h"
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
  TBoundedSecret secret = ReadBoundedSecret(*opened.stream, limit);
  if (!secret.failure.empty()) return Refused(std::move(secret.failure));
  // The file may have grown since its size was taken, so the count made while reading has the last
  // word.
  if (secret.tooLarge) return Refused(LargerThan(limit));
  TPrivateFile file;
  file.status = TPrivateFile::Status::Read;
  file.content = std::move(secret.content);
  return file;
}

}  // namespace ssaver
