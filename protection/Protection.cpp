/*
 * Implements counted ownership and chaining for protection objects. Each object holds one
 * reference to its chained object, taken in SetChain and dropped in the destructor, so destroying
 * one object can release a whole chain. The coding hooks recurse down that chain, and CodeBlock
 * places the object's own step before or after the chained one by direction.
 */
#include "protection/Protection.h"

#include <utility>

namespace ssaver {

TProtection::TProtection(TProtection* chain) {
  SetChain(chain);
}

TProtection::~TProtection() {
  SetChain(nullptr);
}

std::int32_t TProtection::AddRef(TProtection* object) noexcept {
  if (object == nullptr) return 0;
  return object->refCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t TProtection::Release(TProtection* object) {
  if (object == nullptr) return 0;
  // The acquire and release order makes other holders' earlier writes visible before the delete.
  const std::int32_t count = object->refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete object;
  return count;
}

void TProtection::Free() {
  if (RefCount() != 0) throw EInvalidPointer();
  delete this;
}

void TProtection::SetChain(TProtection* chain) {
  if (chain == chain_) return;
  // Rings are refused here, so every existing chain ends in null and the walk terminates.
  for (const TProtection* p = chain; p != nullptr; p = p->chain_) {
    if (p == this) throw EProtection(kCircularProtection);
  }
  // The new one first: it may be reachable only through the old chain.
  AddRef(chain);
  TProtection* old = std::exchange(chain_, chain);
  Release(old);
}

void TProtection::BeginCoding(ProtectionAction action) {
  if (chain_ != nullptr) chain_->BeginCoding(action);
}

void TProtection::EndCoding(ProtectionAction action) {
  if (chain_ != nullptr) chain_->EndCoding(action);
}

void TProtection::CodeBlock(void* buffer, std::int32_t size, ProtectionAction action) {
  if (action != actDecode && chain_ != nullptr) chain_->CodeBlock(buffer, size, action);
  CodeOwnBlock(buffer, size, action);
  if (action == actDecode && chain_ != nullptr) chain_->CodeBlock(buffer, size, action);
}

void TProtection::CodeOwnBlock(void*, std::int32_t, ProtectionAction) {}

void TProtection::DigestStarted(TProtection&, std::span<std::uint8_t>) {}

void TProtection::DigestFinished(TProtection&, std::span<std::uint8_t> digest) {
  // Runs a full coding pass, so this object's own chain takes part too.
  ProcessBuffer(digest.data(), static_cast<std::int32_t>(digest.size()), actScramble);
}

}  // namespace ssaver
