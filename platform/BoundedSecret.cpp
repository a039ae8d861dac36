#include "platform/BoundedSecret.h"

#include <cstdint>

namespace ssaver {

TBoundedSecret ReadBoundedSecret(TStream& stream, std::size_t limit) {
  TBoundedSecret secret;
  std::string& bytes = secret.content.Edit();
  bytes.resize(limit + 1);
  const std::int64_t got = stream.Read(bytes.data(), static_cast<std::int64_t>(limit) + 1);
  secret.failure = stream.FailureReason();
  secret.tooLarge = secret.failure.empty() && static_cast<std::size_t>(got) > limit;
  if (!secret.failure.empty() || secret.tooLarge) {
    secret.content.Wipe();
    return secret;
  }
  // Shrinking in place leaves no copy; the tail is wiped with the string.
  SecureZero(bytes.data() + got, bytes.size() - static_cast<std::size_t>(got));
  bytes.resize(static_cast<std::size_t>(got));
  return secret;
}

}  // namespace ssaver
