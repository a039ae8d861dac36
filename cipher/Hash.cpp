/*
 * Turns a hash's virtual Start, Feed, Finish and DigestArea into text digests and buffer coding. A
 * descriptor's factory makes the instance for a text digest, while BeginCoding, CodeOwnBlock and
 * EndCoding run over an existing one. BeginCoding must come before the blocks, because the digest
 * state it sets is carried from each block into the next.
 */
#include "cipher/Hash.h"

#include <algorithm>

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
  const std::span<const std::uint8_t> digest = hash->DigestData();
  return ConvertToFormat(digest.data(), static_cast<std::int32_t>(digest.size()), formatNumber);
}

void THash::Start() {
  NotifyChain(true);
}

void THash::Feed(const void*, std::int32_t) {}

void THash::Finish() {
  NotifyChain(false);
}

std::span<std::uint8_t> THash::DigestArea() {
  return {};
}

void THash::NotifyChain(bool started) {
  TProtection* chain = Chain();
  if (chain == nullptr) return;
  if (started) {
    chain->DigestStarted(*this, DigestArea());
  } else {
    chain->DigestFinished(*this, DigestArea());
  }
}

void THash::BeginCoding(ProtectionAction action) {
  Start();
  if (action == actWipe) {
    const std::span<std::uint8_t> state = DigestArea();
    // Randomising has to follow Start, which would otherwise reset the state to its fixed initial
    // value.
    RandomizeBuffer(TimeSeed(), state.data(), static_cast<std::int32_t>(state.size()));
  }
  TProtection::BeginCoding(action);
}

void THash::EndCoding(ProtectionAction action) {
  TProtection::EndCoding(action);
  // After actCalc the finished digest stays readable; the other actions restart, so the last
  // running state is replaced.
  if (action == actCalc) {
    Finish();
  } else {
    Start();
  }
}

void THash::CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action) {
  if (!Allows(action) || buffer == nullptr) return;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  const std::int32_t digestLength = DigestLength();
  // A class without a digest has no pieces to cut; it codes nothing.
  if (digestLength <= 0 && action != actCalc) return;
  switch (action) {
    case actCalc:
      Feed(bytes, size);
      break;
    case actScramble:
    case actWipe:
      for (std::int32_t left = size; left > 0;) {
        // With a 16-byte digest, 40 bytes are cut into 16, 16 and 8. There is no Start between
        // pieces, so each output also depends on the pieces before it.
        const std::int32_t n = std::min(left, digestLength);
        Feed(bytes, n);
        Finish();
        std::copy_n(DigestData().data(), n, bytes);
        bytes += n;
        left -= n;
      }
      break;
    default:
      // The keystream: every piece feeds the whole current digest back in.
      for (std::int32_t left = size; left > 0;) {
        const std::int32_t n = std::min(left, digestLength);
        // The data never enters the state, so encoding and decoding are the same operation. A
        // 20-byte buffer uses 16 bytes of one digest and 4 of the next, and the other 12 are
        // dropped; decoding must therefore split the data into calls as encoding did.
        Feed(DigestData().data(), digestLength);
        Finish();
        XorInto(bytes, DigestData().data(), n, bytes);
        bytes += n;
        left -= n;
      }
      break;
  }
}

}  // namespace ssaver
