// TCipher_Blowfish: the framework's Blowfish cipher, 64-bit blocks, keys of
// 1 to 56 bytes, over BlowfishPrimitive (cipher/BlowfishPrimitive.h).
//
// KeySchedule holds the S-boxes S1..S4 (4 x 256 native words), then the
// P-array P1..P18.
#pragma once

#include <cstdint>
#include <string>

#include "cipher/BlockCipher.h"
#include "cipher/BlowfishPrimitive.h"

namespace ssaver {

extern template class TBlockCipher<BlowfishPrimitive>;

class TCipher_Blowfish : public TBlockCipher<BlowfishPrimitive> {
 public:
  static const TCipherClass Class;
  static constexpr std::int32_t kBlockSize = BlowfishPrimitive::kBlockSize;
  static constexpr std::int32_t kMaxKeySize = BlowfishPrimitive::kMaxKeySize;
  static constexpr std::int32_t kScheduleSize = BlowfishPrimitive::kScheduleWords * 4;

  // A non-empty password keys the cipher through InitKey.
  explicit TCipher_Blowfish(const std::string& password = {}, TProtection* chain = nullptr);

 protected:
  ~TCipher_Blowfish() override = default;
};

}  // namespace ssaver
