// TCipher_Blowfish: Blowfish, 64-bit blocks, 16 rounds, keys of 1 to 56
// bytes. Block halves are big-endian words (the order of the published test
// vectors); key bytes are used cyclically across word boundaries.
//
// KeySchedule holds the S-boxes S1..S4 (4 x 256 native words), then the
// P-array P1..P18.
#pragma once

#include <cstdint>
#include <string>

#include "cipher/Cipher.h"

namespace ssaver {

class TCipher_Blowfish : public TCipher {
 public:
  static const TCipherClass Class;
  static constexpr std::int32_t kBlockSize = 8;
  static constexpr std::int32_t kMaxKeySize = 56;
  static constexpr std::int32_t kScheduleSize = (4 * 256 + 18) * 4;

  // A non-empty password keys the cipher through InitKey.
  explicit TCipher_Blowfish(const std::string& password = {}, TProtection* chain = nullptr);

  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;
  // A key of length 0 (or negative) has no schedule: refused with code 2.
  void Init(const void* key, std::int32_t keyLength, const void* vector) override;

 protected:
  ~TCipher_Blowfish() override = default;

  void EncryptBlocks(std::uint8_t* blocks, std::size_t count) override;
  void DecryptBlocks(std::uint8_t* blocks, std::size_t count) override;
  void EncryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                      std::uint8_t* chain, bool accumulate, std::uint8_t* last) override;
  void DecryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                      std::uint8_t* chain, bool accumulate) override;
};

}  // namespace ssaver
