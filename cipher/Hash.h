// THash: the base of message-digest objects. A concrete hash (THash_MD4)
// supplies Start/Feed/Finish; THash fixes how a digest tells its chained
// object that it began and ended, and how a hash behaves as a protection
// object: actCalc digests the data, actEncode/actDecode xor it with a
// keystream of successive digests, actScramble/actWipe overwrite it with
// digest output.
//
// Class-level operations (DigestLength, SelfTestVector, DigestOfText) are
// asked of a class reference, a pointer to the class's constant THashClass
// descriptor; an instance answers its own through ClassRef().
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "protection/Protection.h"

namespace ssaver {

class THash;

// The common known-answer input of the framework's self-test values.
inline constexpr std::array<std::uint8_t, 32> TestBlock = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7, 0xF6, 0xF5, 0xF4, 0xF3, 0xF2, 0xF1, 0xF0,
};

// The descriptor of a hash class: what can be asked of the class itself.
class THashClass {
 public:
  using Factory = THash* (*)(TProtection* chain);

  constexpr THashClass(const char* name, std::int32_t digestLength,
                       const std::uint8_t* selfTestVector, Factory factory)
      : name_(name),
        digestLength_(digestLength),
        selfTestVector_(selfTestVector),
        factory_(factory) {}

  const char* Name() const noexcept { return name_; }
  // Digest length in bytes.
  std::int32_t DigestLength() const noexcept { return digestLength_; }
  // The class's known-answer value: its digest of TestBlock.
  const std::uint8_t* SelfTestVector() const noexcept { return selfTestVector_; }

  // A new instance chained to chain (or none).
  Ref<THash> Create(TProtection* chain = nullptr) const;

  // The digest of the text's bytes by a fresh instance chained to chain,
  // rendered in string format formatNumber (1: the digest bytes as they are).
  std::string DigestOfText(const std::string& text, TProtection* chain,
                           std::int32_t formatNumber) const;

 private:
  const char* name_;
  std::int32_t digestLength_;
  const std::uint8_t* selfTestVector_;
  Factory factory_;
};

using HashClassRef = const THashClass*;

class THash : public TProtection {
 public:
  static const THashClass Class;

  explicit THash(TProtection* chain = nullptr) : TProtection(chain) {}

  virtual HashClassRef ClassRef() const noexcept { return &Class; }
  const char* ClassName() const noexcept override { return ClassRef()->Name(); }
  std::int32_t DigestLength() const noexcept { return ClassRef()->DigestLength(); }

  // Begins a digest afresh; a concrete hash resets its state and then
  // calls NotifyChain(true).
  virtual void Start();
  // Adds length bytes (0 or less adds nothing). data may be this object's
  // own digest area.
  virtual void Feed(const void* data, std::int32_t length);
  // Completes the digest (then in DigestData) and calls NotifyChain(false)
  // last.
  virtual void Finish();
  // The digest, DigestLength bytes; none for the base, which has no digest.
  std::span<const std::uint8_t> DigestData() { return DigestArea(); }
  // The same bytes, writable: they are also the running chaining state, so
  // what is written there changes the digest that follows.
  virtual std::span<std::uint8_t> DigestArea();

  void BeginCoding(ProtectionAction action) override;
  void EndCoding(ProtectionAction action) override;

 protected:
  void CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action) override;

  // Tells the chained object that a digest began (true) or ended (false),
  // through its DigestStarted or DigestFinished.
  void NotifyChain(bool started);

  // A concrete hash zeroes its digest area in its own destructor: by the
  // time this one runs, the derived state is gone.
  ~THash() override = default;
};

}  // namespace ssaver
