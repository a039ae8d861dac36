// A protection object that records what reaches it, for the cipher and hash
// tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protection/Protection.h"
#include "tests/support/Bytes.h"

namespace ssaver::testing {

// Xors every byte it codes with key (for every action but actCalc) and keeps
// a copy of each block it was handed, before it coded it.
class TRecorder : public TProtection {
 public:
  explicit TRecorder(std::uint8_t key = 0x5A, TProtection* chain = nullptr)
      : TProtection(chain), key_(key) {}

  void CodeBlock(void* buffer, std::int32_t size, ProtectionAction action) override {
    if (action != actDecode) TProtection::CodeBlock(buffer, size, action);
    auto* p = static_cast<std::uint8_t*>(buffer);
    seen.emplace_back(p, p + size);
    actions.push_back(action);
    if (action != actCalc) {
      for (std::int32_t i = 0; i < size; ++i) p[i] ^= key_;
    }
    if (action == actDecode) TProtection::CodeBlock(buffer, size, action);
  }

  std::vector<Bytes> seen;
  std::vector<ProtectionAction> actions;

 private:
  std::uint8_t key_;
};

}  // namespace ssaver::testing
