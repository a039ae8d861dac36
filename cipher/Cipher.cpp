/*
 * Manages a cipher's life from construction to wiping: buffer allocation, keying, the start of the
 * chain and the reset between messages. InitKey hashes the password and hands the digest to Init,
 * which wipes the old state, has the concrete class schedule the key, then sets up the initial
 * vector and the register. The initialised flag is raised last, and CheckInitialized tests it. The
 * virtual defaults here key and code nothing.
 */
#include "cipher/Cipher.h"

#include <cstring>

#include "cipher/HashMD4.h"
#include "platform/Format.h"
#include "platform/SecureWipe.h"
#include "protection/ByteHelpers.h"

namespace ssaver {

bool StrictKeySize = false;
HashClassRef DefaultPasswordHashClass = &THash_MD4::Class;

// Zero sizes give empty buffers, and the null factory makes Create throw for this class.
const TCipherClass TCipher::Class("TCipher", 0, 0, 0, TestBlock.data(), nullptr);

Ref<TCipher> TCipherClass::Create(const std::string& password, TProtection* chain) const {
  if (factory_ == nullptr) {
    throw Exception(FormatText("Cannot create an instance of the abstract class %s", name_));
  }
  return Ref<TCipher>(factory_(password, chain));
}

TCipher::TCipher(CipherClassRef cipherClass, TProtection* chain)
    : TProtection(chain), class_(cipherClass), passwordHashClass_(DefaultPasswordHashClass) {
  cipherClass->DescribeSizes(blockSize_, maxKeySize_, scheduleSize_);
  const auto blockBytes = static_cast<std::size_t>(blockSize_ > 0 ? blockSize_ : 0);
  // Rounds bytes up to whole 32-bit words: 5 bytes give (5 + 3) / 4 = 2 words.
  const auto scheduleWords =
      static_cast<std::size_t>(scheduleSize_ > 0 ? scheduleSize_ + 3 : 0) / 4;
  initVector_ = std::make_unique<std::uint8_t[]>(blockBytes);
  chainRegister_ = std::make_unique<std::uint8_t[]>(blockBytes);
  scratchBlock_ = std::make_unique<std::uint8_t[]>(blockBytes);
  keySchedule_ = std::make_unique<std::uint32_t[]>(scheduleWords);
  Wipe();
}

TCipher::~TCipher() {
  Wipe();
}

void TCipher::SetStateFlag(int bit, bool on) {
  if (on) {
    stateFlags_ |= 1u << bit;
  } else {
    stateFlags_ &= ~(1u << bit);
  }
}

void TCipher::Wipe() {
  SetStateFlag(kKeyFromPassword, false);
  SetStateFlag(kInitialized, false);
  const auto block = static_cast<std::size_t>(blockSize_ > 0 ? blockSize_ : 0);
  const auto schedule = static_cast<std::size_t>(scheduleSize_ > 0 ? scheduleSize_ : 0);
  for (std::uint8_t fill : {std::uint8_t{0xAA}, std::uint8_t{0x55}}) {
    SecureFill(initVector_.get(), fill, block);
    SecureFill(chainRegister_.get(), fill, block);
    SecureFill(scratchBlock_.get(), fill, block);
    SecureFill(keySchedule_.get(), fill, schedule);
  }
  // The 0xFF left in the initial vector fixes the default vector: InitChaining
  // encrypts exactly this value when it is given none.
  SecureFill(initVector_.get(), 0xFF, block);
  SecureFill(chainRegister_.get(), 0xFF, block);
  SecureFill(scratchBlock_.get(), 0x00, block);
  SecureFill(keySchedule_.get(), 0x00, schedule);
}

// The wipe comes before the length check, so a refused key leaves the cipher unkeyed, not on its
// previous key. The length is cut through the reference: with a maximum of 56, 60 becomes 56.
void TCipher::CheckKeySize(std::int32_t& keyLength) {
  SetStateFlag(kInitialized, false);
  Wipe();
  if (keyLength < 0) keyLength = 0;
  if (keyLength <= maxKeySize_) return;
  if (StrictKeySize) {
    RaiseCipherError(kFailureKeyLength, FormatText(kKeyLengthInvalid, ClassName(), 0, maxKeySize_));
  }
  keyLength = maxKeySize_;
}

void TCipher::InitChaining(const void* vector) {
  if (vector != nullptr) {
    std::memcpy(initVector_.get(), vector, static_cast<std::size_t>(blockSize_));
  } else {
    // Needs the new key schedule and the 0xFF fill from Wipe, so the default vector depends on the
    // key alone. EncryptBlock doesn't test the initialised flag, which is still clear here.
    EncryptBlock(initVector_.get());
  }
  std::memcpy(chainRegister_.get(), initVector_.get(), static_cast<std::size_t>(blockSize_));
  SetStateFlag(kInitialized, true);
}

void TCipher::Init(const void* key, std::int32_t keyLength, const void* vector) {
  CheckKeySize(keyLength);
  // On false the cipher stays wiped and uninitialised, and later coding calls raise code 3.
  if (!ScheduleKey(static_cast<const std::uint8_t*>(key), keyLength)) return;
  InitChaining(vector);
}

bool TCipher::ScheduleKey(const std::uint8_t*, std::int32_t) {
  return false;
}

void TCipher::EncryptOneBlock(std::uint8_t*) {}

void TCipher::DecryptOneBlock(std::uint8_t*) {}

void TCipher::CodeInMode(bool, const std::uint8_t*, std::uint8_t*, std::size_t) {}

THash& TCipher::PasswordHash() {
  if (!passwordHash_) {
    // A null class falls back to the default in force now, at first use.
    if (passwordHashClass_ == nullptr) passwordHashClass_ = DefaultPasswordHashClass;
    passwordHash_ = passwordHashClass_->Create(nullptr);
  }
  return *passwordHash_;
}

void TCipher::InitKey(const std::string& password, const void* vector) {
  THash& hash = PasswordHash();
  hash.Start();
  hash.Feed(password.data(), static_cast<std::int32_t>(password.size()));
  hash.Finish();
  const std::span<std::uint8_t> digest = hash.DigestArea();
  const auto digestLength = static_cast<std::int32_t>(digest.size());
  // The length is capped here, so a long digest is cut even under StrictKeySize: a 16-byte digest
  // with a maximum of 8 keys with its first 8 bytes.
  Init(digest.data(), digestLength < maxKeySize_ ? digestLength : maxKeySize_, vector);
  // The whole digest, not only the key bytes, is replaced by its encryption.
  EncryptBuffer(digest.data(), digest.data(), digestLength);
  // Encrypting the digest advanced the register; without this the first message would start
  // mid-chain.
  ResetChain();
  // Set last because the Wipe inside Init clears it.
  SetStateFlag(kKeyFromPassword, true);
}

void TCipher::ResetChain() {
  const auto block = static_cast<std::size_t>(blockSize_);
  // A repeated call returns here, so the scratch block keeps the value saved by the first.
  if (BytesDiffer(initVector_.get(), chainRegister_.get(), blockSize_) == 0) return;
  std::memcpy(scratchBlock_.get(), chainRegister_.get(), block);
  std::memcpy(chainRegister_.get(), initVector_.get(), block);
}

void TCipher::RaiseCipherError(std::int32_t code, const std::string& message) const {
  throw ECipherException(code, message);
}

void TCipher::CheckInitialized() const {
  if (!HasStateFlag(kInitialized)) {
    RaiseCipherError(kFailureNotInitialized, FormatText(kCipherNotInitialized, ClassName()));
  }
}

}  // namespace ssaver
