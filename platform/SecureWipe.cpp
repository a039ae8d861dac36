#include "platform/SecureWipe.h"

#include <cstring>

namespace ssaver {

void SecureFill(void* p, std::uint8_t value, std::size_t n) noexcept {
  if (p == nullptr || n == 0) return;
  std::memset(p, value, n);
  // The compiler must assume the asm reads the memory, so the fill stays.
  __asm__ __volatile__("" : : "r"(p) : "memory");
}

void SecureZero(void* p, std::size_t n) noexcept { SecureFill(p, 0, n); }

void WipeSecretBytes(void* p, std::size_t n) noexcept {
  SecureFill(p, 0xAA, n);
  SecureFill(p, 0x55, n);
  SecureFill(p, 0x00, n);
}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    Wipe();
    text_ = std::move(other.text_);
    other.Wipe();
  }
  return *this;
}

void SecretString::Wipe() noexcept {
  // The whole allocation, not only the live bytes: a shrunk text leaves its old tail there.
  SecureZero(text_.data(), text_.capacity());
  text_.clear();
}

}  // namespace ssaver
