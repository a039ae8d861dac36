#include "cipher/Hash.h"

#include <algorithm>

#include "cipher/MAC.h"
#include "protection/ByteHelpers.h"
#include "protection/Random.h"
#include "protection/StringFormats.h"

namespace ssaver {

namespace {
THash* CreateBaseHash(TProtection* chain) {
  return new THash(chain);
}
}  // namespace

const THashClass THash::Class("THash", 0, TestBlock.data(), &CreateBaseHash);

Ref<THash> THashClass::Create(TProtection* chain) const {
  return Ref<THash>(factory_(chain));
}

std::string THashClass::DigestOfText(const std::string& text, TProtection* chain,
                                     std::int32_t formatNumber) const {
  Ref<THash> hash = Create(chain);
  hash->Start();
  hash->Feed(text.data(), static_cast<std::int32_t>(text.size()));
  hash->Finish();
  return ConvertToFormat(hash->DigestData(), hash->DigestLength(), formatNumber);
}

void THash::Start() {
  NotifyChain(true);
}

void THash::Feed(const void*, std::int32_t) {}

void THash::Finish() {
  NotifyChain(false);
}

std::uint8_t* THash::DigestData() {
  // The base has no digest; with a length of 0 nothing reads or writes here.
  return const_cast<std::uint8_t*>(TestBlock.data());
}

void THash::NotifyChain(bool started) {
  TProtection* chain = Chain();
  if (chain == nullptr) return;
  if (auto* mac = dynamic_cast<TMAC*>(chain)) {
    if (started) {
      mac->HashStarted(*this);
    } else {
      mac->HashFinished(*this);
    }
    return;
  }
  if (!started) chain->ProcessBuffer(DigestData(), DigestLength(), actScramble);
}

void THash::BeginCoding(ProtectionAction action) {
  Start();
  if (action == actWipe) RandomizeBuffer(TimeSeed(), DigestData(), DigestLength());
  TProtection::BeginCoding(action);
}

void THash::EndCoding(ProtectionAction action) {
  TProtection::EndCoding(action);
  if (action == actCalc) {
    Finish();
  } else {
    Start();
  }
}

void THash::CodeBlock(void* buffer, std::int32_t size, ProtectionAction action) {
  if (action != actDecode) TProtection::CodeBlock(buffer, size, action);
  if (Allows(action)) {
    if (buffer == nullptr) return;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const std::int32_t digestLength = DigestLength();
    // A class without a digest has no pieces to cut; it codes nothing.
    if (digestLength <= 0 && action != actCalc) size = 0;
    switch (action) {
      case actCalc:
        Feed(bytes, size);
        break;
      case actScramble:
      case actWipe:
        for (std::int32_t left = size; left > 0;) {
          const std::int32_t n = std::min(left, digestLength);
          Feed(bytes, n);
          Finish();
          std::copy_n(DigestData(), n, bytes);
          bytes += n;
          left -= n;
        }
        break;
      default:
        // The keystream: every piece feeds the whole current digest back in.
        for (std::int32_t left = size; left > 0;) {
          const std::int32_t n = std::min(left, digestLength);
          Feed(DigestData(), digestLength);
          Finish();
          XorInto(bytes, DigestData(), n, bytes);
          bytes += n;
          left -= n;
        }
        break;
    }
  }
  if (action == actDecode) TProtection::CodeBlock(buffer, size, action);
}

}  // namespace ssaver
