// A protection object for driving the framework before real ciphers exist:
// it xors every byte with a constant and records the calls it receives.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Format.h"
#include "protection/Protection.h"

namespace ssaver::testing {

// The log and the destroyed flag are borrowed pointers: they may be null, and otherwise must
// outlive the object.
class TXorProtection : public TProtection {
 public:
  explicit TXorProtection(std::vector<std::string>* log = nullptr, TProtection* chain = nullptr,
                          std::string name = "x", bool* destroyed = nullptr)
      : TProtection(chain), log_(log), name_(std::move(name)), destroyed_(destroyed) {}

  const char* ClassName() const noexcept override { return "TXorProtection"; }

  void BeginCoding(ProtectionAction action) override {
    Note(FormatText("begin %d", action));
    TProtection::BeginCoding(action);
  }
  // Mirrors BeginCoding: the base class runs before the note here and after it there, so this
  // object's notes enclose whatever the base call logs.
  void EndCoding(ProtectionAction action) override {
    TProtection::EndCoding(action);
    Note(FormatText("end %d", action));
  }
  // The base class sees the block before the xor, except when decoding, where it comes after.
  // Decoding therefore takes the steps in reverse order.
  void CodeBlock(void* buffer, std::int32_t size, ProtectionAction action) override {
    if (action != actDecode) TProtection::CodeBlock(buffer, size, action);
    Note(FormatText("block %d %d", size, action));
    // Recorded before the possible throw, so a failing block still shows in the log and in
    // blockSizes.
    blockSizes.push_back(size);
    if (failOnBlock) throw std::runtime_error("block failed");
    // With actCalc, or an action that is not allowed, the bytes stay as they were.
    if (Allows(action) && action != actCalc) {
      auto* p = static_cast<unsigned char*>(buffer);
      // Xor with the same key undoes itself, so one loop serves both directions.
      for (std::int32_t i = 0; i < size; ++i) p[i] ^= key;
    }
    if (action == actDecode) TProtection::CodeBlock(buffer, size, action);
  }

  unsigned char key = 0x5A;
  bool failOnBlock = false;
  std::vector<std::int32_t> blockSizes;

 protected:
  ~TXorProtection() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

 private:
  void Note(const std::string& what) {
    if (log_ != nullptr) log_->push_back(name_ + ": " + what);
  }

  std::vector<std::string>* log_;
  std::string name_;
  bool* destroyed_;
};

// Gives the expected bytes for one TXorProtection; a test that changes key must pass the same
// value here.
inline std::string XorText(std::string text, unsigned char key = 0x5A) {
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
  return text;
}

}  // namespace ssaver::testing
