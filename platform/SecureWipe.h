// Overwriting secrets with stores the optimiser may not drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ssaver {

// Fills n bytes at p with value; the stores survive dead-store elimination.
void SecureFill(void* p, std::uint8_t value, std::size_t n) noexcept;

// SecureFill with zero.
void SecureZero(void* p, std::size_t n) noexcept;

// The three-pass wipe of password texts: 0xAA, 0x55, then 0x00.
void WipeSecretBytes(void* p, std::size_t n) noexcept;

// A text holding a secret (a password): wiped when it changes hands or dies.
// Move-only, so no stray copy of the secret is left behind by accident.
class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string text) : text_(std::move(text)) {}
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  SecretString(SecretString&& other) noexcept : text_(std::move(other.text_)) { other.Wipe(); }
  SecretString& operator=(SecretString&& other) noexcept;
  ~SecretString() { Wipe(); }

  const std::string& str() const noexcept { return text_; }
  // In-place access for filling the secret; growing it would leave a copy behind.
  std::string& Edit() noexcept { return text_; }
  bool empty() const noexcept { return text_.empty(); }
  std::size_t size() const noexcept { return text_.size(); }
  // Overwrites the text's bytes and empties it.
  void Wipe() noexcept;

 private:
  std::string text_;
};

}  // namespace ssaver
