// A protection object for driving the framework in tests: it xors every byte
// it codes with key (for every action it allows but actCalc), keeps a copy of
// each block it is handed before coding it, and notes the calls it receives.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Format.h"
#include "protection/Protection.h"
#include "tests/support/Bytes.h"

namespace ssaver::testing {

class TXorProtection : public TProtection {
 public:
  // Notes go to log as "name: what"; destroyed is set when the object goes.
  explicit TXorProtection(std::vector<std::string>* log = nullptr, TProtection* chain = nullptr,
                          std::string name = "x", bool* destroyed = nullptr)
      : TProtection(chain), log_(log), name_(std::move(name)), destroyed_(destroyed) {}

  const char* ClassName() const noexcept override { return "TXorProtection"; }

  void BeginCoding(ProtectionAction action) override {
    Note(FormatText("begin %d", action));
    TProtection::BeginCoding(action);
  }
  void EndCoding(ProtectionAction action) override {
    TProtection::EndCoding(action);
    Note(FormatText("end %d", action));
  }

  std::uint8_t key = 0x5A;
  bool failOnBlock = false;
  // Each block's size, copy and action as it arrived.
  std::vector<std::int32_t> blockSizes;
  std::vector<Bytes> seen;
  std::vector<ProtectionAction> actions;

 protected:
  ~TXorProtection() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

  void CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action) override {
    Note(FormatText("block %d %d", size, action));
    auto* p = static_cast<std::uint8_t*>(buffer);
    blockSizes.push_back(size);
    seen.emplace_back(p, p + (p != nullptr && size > 0 ? size : 0));
    actions.push_back(action);
    if (failOnBlock) throw std::runtime_error("block failed");
    if (Allows(action) && action != actCalc) {
      for (std::int32_t i = 0; i < size; ++i) p[i] ^= key;
    }
  }

 private:
  void Note(const std::string& what) {
    if (log_ != nullptr) log_->push_back(name_ + ": " + what);
  }

  std::vector<std::string>* log_;
  std::string name_;
  bool* destroyed_;
};

inline std::string XorText(std::string text, unsigned char key = 0x5A) {
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
  return text;
}

}  // namespace ssaver::testing
