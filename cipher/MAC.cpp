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

void TMAC::HashStarted(THash& hash) {
  if (password_.empty()) return;
  std::string digest = hash.ClassRef()->DigestOfText(password_, Chain(), 1);
  XorInto(hash.DigestData(), digest.data(), static_cast<std::int32_t>(digest.size()),
          hash.DigestData());
  WipeSecretBytes(digest.data(), digest.size());
}

void TMAC::HashFinished(THash& hash) {
  if (Chain() != nullptr)
    Chain()->ProcessBuffer(hash.DigestData(), hash.DigestLength(), actScramble);
}

}  // namespace ssaver
