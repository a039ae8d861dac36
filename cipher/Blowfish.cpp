/*
 * Instantiates the block cipher template for Blowfish and defines the class record that holds its
 * sizes, self-test vector and factory.
 */
#include "cipher/Blowfish.h"

namespace ssaver {

// Pairs with the extern template in the header, which keeps other units from instantiating the
// class themselves.
template class TBlockCipher<BlowfishPrimitive>;

namespace {

// Blowfish's encryption of TestBlock (four blocks) under TestBlock as a 32-byte key.
constexpr std::uint8_t kSelfTestVector[32] = {
    0x65, 0x74, 0x22, 0xE6, 0xBC, 0x92, 0xB1, 0x59, 0x57, 0x19, 0xC5, 0xB1, 0xBB, 0x19, 0x6C, 0xF8,
    0x06, 0x63, 0x0E, 0xF6, 0x14, 0x5D, 0x52, 0x1B, 0xCC, 0x79, 0xCC, 0x1A, 0x18, 0x40, 0x1D, 0x06,
};

TCipher* CreateBlowfish(const std::string& password, TProtection* chain) {
  return new TCipher_Blowfish(password, chain);
}

}  // namespace

const TCipherClass TCipher_Blowfish::Class("TCipher_Blowfish", kBlockSize, kMaxKeySize,
                                           kScheduleSize, kSelfTestVector, &CreateBlowfish);

TCipher_Blowfish::TCipher_Blowfish(const std::string& password, TProtection* chain)
    : TBlockCipher(&Class, chain) {
  // With an empty password the schedule stays unkeyed until a later call such as Init.
  if (!password.empty()) InitKey(password);
}

}  // namespace ssaver
