// The coding operations of TCipher: buffers in the current chaining mode,
// streams, texts, and its protection hooks.
#include "cipher/Cipher.h"
#include "protection/Random.h"
#include "protection/StreamPieces.h"

namespace ssaver {

void TCipher::CodeBuffer(bool encrypt, const void* source, void* dest, std::int32_t size) {
  CheckInitialized();
  if (size <= 0 || blockSize_ <= 0) return;
  CodeInMode(encrypt, static_cast<const std::uint8_t*>(source), static_cast<std::uint8_t*>(dest),
             static_cast<std::size_t>(size));
}

void TCipher::EncryptBuffer(const void* source, void* dest, std::int32_t size) {
  CodeBuffer(true, source, dest, size);
}

void TCipher::DecryptBuffer(const void* source, void* dest, std::int32_t size) {
  CodeBuffer(false, source, dest, size);
}

void TCipher::CryptStream(TStream* source, TStream* dest, std::int32_t size, bool encrypt) {
  if (source == nullptr) return;
  if (dest == nullptr) dest = source;
  // The MAC modes write nothing and decrypt as they encrypt.
  const bool mac = IsMacMode(chaining_);
  TStreamPieces(*source, size).Code(this, *dest, !mac, [&](void* piece, std::int32_t length) {
    CodeBuffer(encrypt || mac, piece, piece, length);
  });
}

std::string TCipher::DecryptText(const std::string& text) {
  std::string result(text.size(), '\0');
  DecryptBuffer(text.data(), result.data(), static_cast<std::int32_t>(text.size()));
  if (IsMacMode(chaining_)) result.clear();
  return result;
}

// A pass starts and ends on a fresh register: a random one for actWipe, the
// initial vector for the others; actCalc leaves it where it is.
void TCipher::RestartChain(ProtectionAction action) {
  if (action == actWipe) {
    RandomizeBuffer(TimeSeed(), chainRegister_.get(), blockSize_);
  } else if (action != actCalc) {
    ResetChain();
  }
}

void TCipher::BeginCoding(ProtectionAction action) {
  CheckInitialized();
  RestartChain(action);
  TProtection::BeginCoding(action);
}

void TCipher::EndCoding(ProtectionAction action) {
  TProtection::EndCoding(action);
  RestartChain(action);
}

void TCipher::CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action) {
  if (!Allows(action)) return;
  if (action == actDecode) {
    DecryptBuffer(buffer, buffer, size);
  } else {
    EncryptBuffer(buffer, buffer, size);
  }
}

}  // namespace ssaver
