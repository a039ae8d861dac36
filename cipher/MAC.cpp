/*
 * Keys a hash from its start and finish notifications, changing in place the digest area the hash
 * hands over.
 */
#include "cipher/MAC.h"

#include "platform/SecureWipe.h"
#include "protection/ByteHelpers.h"

namespace ssaver {

TMAC::TMAC(const std::string& password, TProtection* chain)
    : TProtection(chain), password_(password) {}

TMAC::~TMAC() {
  WipeSecretBytes(password_.data(), password_.size());
  password_.clear();
}

void TMAC::DigestStarted(TProtection& hash, std::span<std::uint8_t> digest) {
  if (password_.empty()) return;
  // Format 1 yields raw bytes, as many as the digest has. The fresh hash is chained to Chain() and
  // not to this object, which would call back here without end.
  std::string key = dynamic_cast<THash&>(hash).ClassRef()->DigestOfText(password_, Chain(), 1);
  XorInto(digest.data(), key.data(), static_cast<std::int32_t>(key.size()), digest.data());
  WipeSecretBytes(key.data(), key.size());
}

void TMAC::DigestFinished(TProtection&, std::span<std::uint8_t> digest) {
  if (Chain() != nullptr) {
    Chain()->ProcessBuffer(digest.data(), static_cast<std::int32_t>(digest.size()), actScramble);
  }
}

}  // namespace ssaver
