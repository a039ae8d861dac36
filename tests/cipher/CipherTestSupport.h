// Helpers of the cipher and hash tests: hexadecimal byte strings and a
// protection object that records what reaches it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protection/Protection.h"

namespace ssaver::testing {

using Bytes = std::vector<std::uint8_t>;

// "4E F9 97" or "4ef997" to bytes; blanks are skipped.
inline Bytes FromHex(const std::string& hex) {
  Bytes out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      continue;
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string ToHex(std::span<const std::uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

inline std::string ToHex(const void* data, std::size_t size) {
  return ToHex({static_cast<const std::uint8_t*>(data), size});
}

inline Bytes AsBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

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
