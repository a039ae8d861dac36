/*
 * Encrypts entry bytes with Blowfish and appends a separately encrypted marker that tells whether
 * a password fits. Decryption opens the marker first and turns to the body only when it matches.
 * Body and marker each start from a freshly keyed cipher, and both directions have to keep to
 * that.
 */
#include "archive/EntryEncryption.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "archive/ArchiveFormat.h"
#include "archive/PLExcept.h"
#include "cipher/Blowfish.h"

namespace ssaver {

namespace {

constexpr std::int64_t kMarkerSize = static_cast<std::int64_t>(PasswordMarker.size());

// The buffer coding takes 32-bit sizes; pieces of this many bytes (a whole
// number of blocks) chain exactly as one call would.
constexpr std::int64_t kLargestPiece = std::int64_t{1} << 30;

Ref<TCipher_Blowfish> EntryCipher() {
  Ref<TCipher_Blowfish> cipher = MakeRef<TCipher_Blowfish>();
  cipher->SetChaining(chainCTS);
  return cipher;
}

}  // namespace

bool PasswordOpensEntry(const std::string& password, std::span<const std::byte> stored) {
  if (static_cast<std::int64_t>(stored.size()) < kMarkerSize) return false;
  std::string marker(reinterpret_cast<const char*>(stored.data()) + stored.size() - kMarkerSize,
                     PasswordMarker.size());
  Ref<TCipher_Blowfish> cipher = EntryCipher();
  cipher->InitKey(password);
  return cipher->DecryptText(marker) == PasswordMarker;
}

std::vector<std::byte> DecryptEntry(const std::string& password,
                                    std::span<const std::byte> stored) {
  // Without a password the stored bytes are returned unchanged, marker included.
  if (password.empty()) return {stored.begin(), stored.end()};
  // A wrong password, or bytes too short to hold the marker.
  if (!PasswordOpensEntry(password, stored)) throw EPLIncorrectPassword();
  // The marker check has shown that stored is at least as long as the marker, so the subtraction
  // cannot wrap; an entry of the marker alone gives an empty result.
  std::vector<std::byte> plain(stored.size() - PasswordMarker.size());
  Ref<TCipher_Blowfish> cipher = EntryCipher();
  cipher->InitKey(password);
  for (std::size_t at = 0; at < plain.size();) {
    const auto piece = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(plain.size() - at), kLargestPiece));
    // InitKey is not repeated between pieces, as the chain has to run on. A body of 2^30 + 5 bytes
    // takes two calls, of 2^30 and 5 bytes.
    cipher->DecryptBuffer(stored.data() + at, plain.data() + at, static_cast<std::int32_t>(piece));
    at += piece;
  }
  return plain;
}

std::vector<std::byte> EncryptEntry(const std::string& password, std::span<const std::byte> plain) {
  if (password.empty()) throw EPLException(kEmptyEntryPassword);
  const auto bodySize = static_cast<std::int64_t>(plain.size());
  if (bodySize > kMaxEncryptedBodySize) {
    throw EArchiveLimit("An encrypted entry holds at most 2 GiB less 4 bytes");
  }
  std::vector<std::byte> stored(plain.size() + PasswordMarker.size());
  Ref<TCipher_Blowfish> cipher = EntryCipher();
  cipher->InitKey(password);
  cipher->EncryptBuffer(plain.data(), stored.data(), static_cast<std::int32_t>(bodySize));
  // Keying again restarts the chain, so the marker does not depend on the body and
  // PasswordOpensEntry can decrypt it from the last bytes alone.
  cipher->InitKey(password);
  cipher->EncryptBuffer(PasswordMarker.data(), stored.data() + bodySize,
                        static_cast<std::int32_t>(kMarkerSize));
  return stored;
}

}  // namespace ssaver
