#include "platform/PasswordFile.h"

#include "platform/Exception.h"
#include "platform/Streams.h"

namespace ssaver {

SecretString ReadPasswordFile(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  // A pipe's size says nothing: read until the end, one byte past the limit
  // at most, into a buffer that is wiped with the secret.
  SecretString secret(std::string(static_cast<std::size_t>(kMaxPasswordFileSize) + 1, '\0'));
  std::string& bytes = secret.Edit();
  const std::int64_t got = file.Read(bytes.data(), kMaxPasswordFileSize + 1);
  if (!file.FailureReason().empty()) throw EReadError(file.FailureReason());
  if (got > kMaxPasswordFileSize) throw Exception("Password file " + path + " is too large");
  bytes.resize(static_cast<std::size_t>(got));
  DropLineEnd(bytes);
  return secret;
}

void DropLineEnd(std::string& bytes) {
  if (!bytes.empty() && bytes.back() == '\n') {
    bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  }
}

}  // namespace ssaver
