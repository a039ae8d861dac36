#include "platform/PasswordFile.h"

#include "platform/BoundedSecret.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

namespace ssaver {

SecretString ReadPasswordFile(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  // Whatever the file is: a pipe's size says nothing, so the bound is
  // counted while reading.
  TBoundedSecret secret = ReadBoundedSecret(file, static_cast<std::size_t>(kMaxPasswordFileSize));
  if (!secret.failure.empty()) throw EReadError(secret.failure);
  if (secret.tooLarge) throw Exception("Password file " + path + " is too large");
  DropLineEnd(secret.content.Edit());
  return std::move(secret.content);
}

void DropLineEnd(std::string& bytes) {
  if (!bytes.empty() && bytes.back() == '\n') {
    bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  }
}

}  // namespace ssaver
