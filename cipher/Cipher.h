// TCipher: the base of the block ciphers. It owns the buffers
// every block cipher needs (key schedule, initial vector, chaining register,
// scratch block), sized from the concrete class's DescribeSizes; keys itself
// from raw bytes (Init) or from a password (InitKey, through the password
// hash, MD4 by default); and codes byte ranges, streams and texts in the
// eight chaining modes. A concrete cipher (TBlockCipher, cipher/BlockCipher.h)
// supplies its key schedule and runs the modes over its block primitive.
//
// Calling order: construction, InitKey or Init, any number of coding calls
// with ResetChain between messages, destruction. The chaining register
// carries over from one coding call to the next, so a message may be coded
// in several calls.
//
// Key material is overwritten (0xAA, 0x55, then the final fill) before it is
// reused or freed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "cipher/ChainModes.h"
#include "cipher/Hash.h"
#include "platform/Exception.h"
#include "protection/Protection.h"

namespace ssaver {

class TCipher;
class TStream;

inline constexpr const char* kKeyLengthInvalid =
    "Length from Encryptionkey is invalid.\r\nKeysize for %s must be to %d-%d bytes";
inline constexpr const char* kCipherNotInitialized =
    "%s is not initialized call Init() or InitKey() before.";

inline constexpr std::int32_t kFailureKeyLength = 2;
inline constexpr std::int32_t kFailureNotInitialized = 3;

class ECipherException : public Exception {
 public:
  ECipherException(std::int32_t failureCode, std::string message)
      : Exception(std::move(message)), FailureCode(failureCode) {}

  std::int32_t FailureCode;
};

// The descriptor of a cipher class: what can be asked of the class itself.
class TCipherClass {
 public:
  // Builds an instance; an empty password leaves it unkeyed.
  using Factory = TCipher* (*)(const std::string& password, TProtection* chain);

  constexpr TCipherClass(const char* name, std::int32_t blockSize, std::int32_t maxKeySize,
                         std::int32_t scheduleSize, const std::uint8_t* selfTestVector,
                         Factory factory)
      : name_(name),
        blockSize_(blockSize),
        maxKeySize_(maxKeySize),
        scheduleSize_(scheduleSize),
        selfTestVector_(selfTestVector),
        factory_(factory) {}

  const char* Name() const noexcept { return name_; }
  void DescribeSizes(std::int32_t& blockSize, std::int32_t& maxKeySize,
                     std::int32_t& scheduleSize) const noexcept {
    blockSize = blockSize_;
    maxKeySize = maxKeySize_;
    scheduleSize = scheduleSize_;
  }
  // 32 bytes: the class's known-answer value.
  const std::uint8_t* SelfTestVector() const noexcept { return selfTestVector_; }

  // A new instance, keyed by InitKey(password) when the password is not empty.
  // Raises for a class that cannot be instantiated.
  Ref<TCipher> Create(const std::string& password = {}, TProtection* chain = nullptr) const;

 private:
  const char* name_;
  std::int32_t blockSize_;
  std::int32_t maxKeySize_;
  std::int32_t scheduleSize_;
  const std::uint8_t* selfTestVector_;
  Factory factory_;
};

using CipherClassRef = const TCipherClass*;

// Process-wide settings of the cipher unit. Nothing in ssaver changes them.
// StrictKeySize: a key longer than MaxKeySize is refused (code 2) instead of cut.
extern bool StrictKeySize;
// The password hash class of every new cipher.
extern HashClassRef DefaultPasswordHashClass;

class TCipher : public TProtection {
 public:
  // The base class: sizes 0, no instances of its own.
  static const TCipherClass Class;

  // StateFlags bits.
  static constexpr int kKeyFromPassword = 0;
  static constexpr int kInitialized = 1;

  CipherClassRef ClassRef() const noexcept { return class_; }
  const char* ClassName() const noexcept override { return ClassRef()->Name(); }

  ChainMode Chaining() const noexcept { return chaining_; }
  // Takes effect with the next coding call.
  void SetChaining(ChainMode mode) noexcept { chaining_ = mode; }

  // The hash InitKey uses, created from PasswordHashClass on first use.
  THash& PasswordHash();
  HashClassRef PasswordHashClass() const noexcept { return passwordHashClass_; }
  // No effect once the password hash exists.
  void SetPasswordHashClass(HashClassRef hashClass) noexcept { passwordHashClass_ = hashClass; }

  std::int32_t BlockSize() const noexcept { return blockSize_; }
  std::int32_t MaxKeySize() const noexcept { return maxKeySize_; }
  std::int32_t ScheduleSize() const noexcept { return scheduleSize_; }
  std::span<const std::uint8_t> InitVector() const noexcept { return Block(initVector_); }
  // In the MAC modes, the running authentication value.
  std::span<const std::uint8_t> ChainRegister() const noexcept { return Block(chainRegister_); }
  // After ResetChain, the value the message reached (when it differed from InitVector).
  std::span<const std::uint8_t> ScratchBlock() const noexcept { return Block(scratchBlock_); }
  std::span<const std::uint8_t> KeySchedule() const noexcept {
    return {ScheduleBytes(), static_cast<std::size_t>(scheduleSize_)};
  }

  std::uint32_t StateFlags() const noexcept { return stateFlags_; }
  void SetStateFlag(int bit, bool on);
  bool HasStateFlag(int bit) const noexcept { return (stateFlags_ & (1u << bit)) != 0; }

  // Keys the cipher from the first keyLength bytes at key; vector is
  // BlockSize bytes or null (then the initial vector is the encryption of
  // what Wipe left in it). The cipher is wiped first; keyLength becomes 0
  // when negative and is cut to MaxKeySize (or refused, code 2, under
  // StrictKeySize); then the concrete class's ScheduleKey keys it and the
  // chaining starts. A class without a key schedule (the base) stays unkeyed.
  void Init(const void* key, std::int32_t keyLength, const void* vector);
  // Keys the cipher with the password's digest, then encrypts the digest in
  // place and returns to the start of a message.
  void InitKey(const std::string& password, const void* vector = nullptr);
  // Returns the chaining register to the initial vector; the value it held
  // goes to the scratch block.
  void ResetChain();
  // Overwrites all key material; the cipher is then unkeyed.
  void Wipe();

  // BlockSize bytes in place. The base does nothing.
  void EncryptBlock(void* block) { EncryptOneBlock(static_cast<std::uint8_t*>(block)); }
  void DecryptBlock(void* block) { DecryptOneBlock(static_cast<std::uint8_t*>(block)); }

  // size bytes from source to dest in the current mode (dest may equal
  // source; otherwise they must not overlap). The MAC modes write nothing,
  // and decryption in them advances the value as encryption does.
  void EncryptBuffer(const void* source, void* dest, std::int32_t size);
  void DecryptBuffer(const void* source, void* dest, std::int32_t size);
  // Codes size bytes (negative: the whole source from its start) from source
  // to dest (none: in place) in 4096-byte pieces, reporting progress.
  void CryptStream(TStream* source, TStream* dest, std::int32_t size, bool encrypt);
  void DecryptStream(TStream* source, TStream* dest, std::int32_t size) {
    CryptStream(source, dest, size, false);
  }
  // The text decrypted; empty in the MAC modes.
  std::string DecryptText(const std::string& text);

  void BeginCoding(ProtectionAction action) override;
  void EndCoding(ProtectionAction action) override;

 protected:
  // Decrypts in actDecode and encrypts in every other action it allows.
  void CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action) override;

  // Buffers sized from cipherClass's DescribeSizes, then wiped. cipherClass
  // is the concrete class being built.
  TCipher(CipherClassRef cipherClass, TProtection* chain);
  ~TCipher() override;

  [[noreturn]] void RaiseCipherError(std::int32_t code, const std::string& message) const;

  // The key schedule as words (ScheduleSize bytes, 4-byte aligned).
  std::uint32_t* ScheduleWords() noexcept { return keySchedule_.get(); }
  // The register and the scratch block, BlockSize bytes each, for the modes.
  std::uint8_t* ChainRegisterBytes() noexcept { return chainRegister_.get(); }
  std::uint8_t* ScratchBlockBytes() noexcept { return scratchBlock_.get(); }

 private:
  // The concrete cipher's part. ScheduleKey keys the wiped schedule from
  // keyLength bytes (0..MaxKeySize) and may refuse a length; false when the
  // class has no key schedule. Encrypt/DecryptOneBlock code one block in place;
  // CodeInMode codes size bytes (> 0) in the current mode. The base keys
  // and codes nothing.
  virtual bool ScheduleKey(const std::uint8_t* key, std::int32_t keyLength);
  virtual void EncryptOneBlock(std::uint8_t* block);
  virtual void DecryptOneBlock(std::uint8_t* block);
  virtual void CodeInMode(bool encrypt, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t size);

  // Clears the initialised flag and wipes; keyLength becomes 0 when
  // negative and is cut to MaxKeySize (or refused under StrictKeySize).
  void CheckKeySize(std::int32_t& keyLength);
  // Sets up the initial vector and the register; the cipher is then initialised.
  void InitChaining(const void* vector);

  std::span<const std::uint8_t> Block(const std::unique_ptr<std::uint8_t[]>& block) const noexcept {
    return {block.get(), static_cast<std::size_t>(blockSize_)};
  }
  const std::uint8_t* ScheduleBytes() const noexcept {
    return reinterpret_cast<const std::uint8_t*>(keySchedule_.get());
  }
  void CheckInitialized() const;
  void CodeBuffer(bool encrypt, const void* source, void* dest, std::int32_t size);
  void RestartChain(ProtectionAction action);

  CipherClassRef class_;
  ChainMode chaining_ = chainCTS;
  Ref<THash> passwordHash_;
  HashClassRef passwordHashClass_;
  std::int32_t maxKeySize_ = 0;
  std::int32_t blockSize_ = 0;
  std::int32_t scheduleSize_ = 0;
  std::unique_ptr<std::uint8_t[]> scratchBlock_;
  std::unique_ptr<std::uint8_t[]> initVector_;
  std::unique_ptr<std::uint8_t[]> chainRegister_;
  std::unique_ptr<std::uint32_t[]> keySchedule_;
  std::uint32_t stateFlags_ = 0;
};

}  // namespace ssaver
