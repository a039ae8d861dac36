// TBlockCipher<P>: a TCipher over the block primitive P (see
// cipher/ChainModes.h for what P offers). It keys P's schedule in the
// cipher's key schedule buffer and runs the eight modes over P, compiled
// together so that blocks stay in registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/ChainModes.h"
#include "cipher/Cipher.h"
#include "platform/Format.h"

namespace ssaver {

template <class P>
class TBlockCipher : public TCipher {
 protected:
  using TCipher::TCipher;
  ~TBlockCipher() override = default;

 private:
  P Primitive() noexcept { return P(ScheduleWords()); }

  // A key shorter than P's shortest (a length of 0) has no schedule: code 2.
  bool ScheduleKey(const std::uint8_t* key, std::int32_t keyLength) override {
    if (keyLength < static_cast<std::int32_t>(P::kMinKeySize)) {
      RaiseCipherError(kFailureKeyLength,
                       FormatText(kKeyLengthInvalid, ClassName(), static_cast<int>(P::kMinKeySize),
                                  MaxKeySize()));
    }
    Primitive().SetKey(key, static_cast<std::size_t>(keyLength));
    return true;
  }

  void EncryptOneBlock(std::uint8_t* block) override { Primitive().EncryptBlock(block); }
  void DecryptOneBlock(std::uint8_t* block) override { Primitive().DecryptBlock(block); }

  void CodeInMode(bool encrypt, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t size) override {
    const P primitive = Primitive();
    TChainModes<P>(primitive, Chaining(), ChainRegisterBytes(), ScratchBlockBytes())
        .Code(encrypt, in, out, size);
  }
};

}  // namespace ssaver
