#include "cipher/Blowfish.h"

#include <cstring>

#include "cipher/BlowfishTables.h"
#include "platform/Format.h"
#include "platform/SecureWipe.h"
#include "protection/ByteHelpers.h"

namespace ssaver {

namespace {

constexpr std::size_t kSBoxWords = 4 * 256;
constexpr std::size_t kPWords = 18;

// Blowfish's encryption of TestBlock (four blocks) under TestBlock as a 32-byte key.
constexpr std::uint8_t kSelfTestVector[32] = {
    0x65, 0x74, 0x22, 0xE6, 0xBC, 0x92, 0xB1, 0x59, 0x57, 0x19, 0xC5, 0xB1, 0xBB, 0x19, 0x6C, 0xF8,
    0x06, 0x63, 0x0E, 0xF6, 0x14, 0x5D, 0x52, 0x1B, 0xCC, 0x79, 0xCC, 0x1A, 0x18, 0x40, 0x1D, 0x06,
};

TCipher* CreateBlowfish(const std::string& password, TProtection* chain) {
  return new TCipher_Blowfish(password, chain);
}

inline std::uint32_t LoadBigEndian(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return SwapByteOrder(word);
}

inline void StoreBigEndian(std::uint8_t* p, std::uint32_t word) {
  word = SwapByteOrder(word);
  std::memcpy(p, &word, sizeof word);
}

inline std::uint32_t F(const std::uint32_t* s, std::uint32_t x) {
  return ((s[x >> 24] + s[256 + ((x >> 16) & 0xFF)]) ^ s[512 + ((x >> 8) & 0xFF)]) +
         s[768 + (x & 0xFF)];
}

// One block as two words. The rounds are written in pairs, so the halves are
// never exchanged; the result comes out as (r, l).
inline void Encipher(const std::uint32_t* s, const std::uint32_t* p, std::uint32_t& l,
                     std::uint32_t& r) {
#pragma GCC unroll 8
  for (int i = 0; i < 16; i += 2) {
    l ^= p[i];
    r ^= F(s, l);
    r ^= p[i + 1];
    l ^= F(s, r);
  }
  l ^= p[16];
  r ^= p[17];
  const std::uint32_t t = l;
  l = r;
  r = t;
}

inline void Decipher(const std::uint32_t* s, const std::uint32_t* p, std::uint32_t& l,
                     std::uint32_t& r) {
#pragma GCC unroll 8
  for (int i = 17; i > 1; i -= 2) {
    l ^= p[i];
    r ^= F(s, l);
    r ^= p[i - 1];
    l ^= F(s, r);
  }
  l ^= p[1];
  r ^= p[0];
  const std::uint32_t t = l;
  l = r;
  r = t;
}

// Several independent blocks in flight: their S-box lookups overlap.
constexpr std::size_t kLanes = 4;

template <bool kEncrypt>
void CodeBlocks(const std::uint32_t* schedule, std::uint8_t* blocks, std::size_t count) {
  const std::uint32_t* s = schedule;
  // A local copy of P: the stores to the blocks cannot alias it.
  std::uint32_t p[kPWords];
  std::memcpy(p, schedule + kSBoxWords, sizeof p);
  for (; count >= kLanes; count -= kLanes, blocks += 8 * kLanes) {
    std::uint32_t l[kLanes], r[kLanes];
#pragma GCC unroll 4
    for (std::size_t j = 0; j < kLanes; ++j) {
      l[j] = LoadBigEndian(blocks + 8 * j);
      r[j] = LoadBigEndian(blocks + 8 * j + 4);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 16; i += 2) {
      const int a = kEncrypt ? i : 17 - i;
      const int b = kEncrypt ? i + 1 : 16 - i;
#pragma GCC unroll 4
      for (std::size_t j = 0; j < kLanes; ++j) l[j] ^= p[a];
#pragma GCC unroll 4
      for (std::size_t j = 0; j < kLanes; ++j) r[j] ^= F(s, l[j]) ^ p[b];
#pragma GCC unroll 4
      for (std::size_t j = 0; j < kLanes; ++j) l[j] ^= F(s, r[j]);
    }
    const std::uint32_t lastL = kEncrypt ? p[16] : p[1];
    const std::uint32_t lastR = kEncrypt ? p[17] : p[0];
#pragma GCC unroll 4
    for (std::size_t j = 0; j < kLanes; ++j) {
      StoreBigEndian(blocks + 8 * j, r[j] ^ lastR);
      StoreBigEndian(blocks + 8 * j + 4, l[j] ^ lastL);
    }
  }
  for (; count > 0; --count, blocks += 8) {
    std::uint32_t l = LoadBigEndian(blocks), r = LoadBigEndian(blocks + 4);
    if (kEncrypt) {
      Encipher(s, p, l, r);
    } else {
      Decipher(s, p, l, r);
    }
    StoreBigEndian(blocks, l);
    StoreBigEndian(blocks + 4, r);
  }
  SecureZero(p, sizeof p);  // key material, not to be left on the stack
}

}  // namespace

const TCipherClass TCipher_Blowfish::Class("TCipher_Blowfish", kBlockSize, kMaxKeySize,
                                           kScheduleSize, kSelfTestVector, &CreateBlowfish);

TCipher_Blowfish::TCipher_Blowfish(const std::string& password, TProtection* chain)
    : TCipher(&Class, chain) {
  if (!password.empty()) InitKey(password);
}

void TCipher_Blowfish::EncryptBlock(void* block) {
  auto* bytes = static_cast<std::uint8_t*>(block);
  const std::uint32_t* schedule = ScheduleWords();
  std::uint32_t l = LoadBigEndian(bytes), r = LoadBigEndian(bytes + 4);
  Encipher(schedule, schedule + kSBoxWords, l, r);
  StoreBigEndian(bytes, l);
  StoreBigEndian(bytes + 4, r);
}

void TCipher_Blowfish::DecryptBlock(void* block) {
  auto* bytes = static_cast<std::uint8_t*>(block);
  const std::uint32_t* schedule = ScheduleWords();
  std::uint32_t l = LoadBigEndian(bytes), r = LoadBigEndian(bytes + 4);
  Decipher(schedule, schedule + kSBoxWords, l, r);
  StoreBigEndian(bytes, l);
  StoreBigEndian(bytes + 4, r);
}

void TCipher_Blowfish::EncryptBlocks(std::uint8_t* blocks, std::size_t count) {
  CodeBlocks<true>(ScheduleWords(), blocks, count);
}

void TCipher_Blowfish::DecryptBlocks(std::uint8_t* blocks, std::size_t count) {
  CodeBlocks<false>(ScheduleWords(), blocks, count);
}

void TCipher_Blowfish::Init(const void* key, std::int32_t keyLength, const void* vector) {
  CheckKeySize(keyLength);
  if (keyLength == 0) {
    RaiseCipherError(kFailureKeyLength,
                     FormatText(kKeyLengthInvalid, ClassName(), 1, MaxKeySize()));
  }
  std::uint32_t* s = ScheduleWords();
  std::uint32_t* p = s + kSBoxWords;
  std::memcpy(s, kBlowfishInitialS, kSBoxWords * 4);
  std::memcpy(p, kBlowfishInitialP, kPWords * 4);

  // Key bytes cycle on across word boundaries, whatever the key's length.
  const auto* k = static_cast<const std::uint8_t*>(key);
  const auto n = static_cast<std::size_t>(keyLength);
  std::size_t next = 0;
  for (std::size_t i = 0; i < kPWords; ++i) {
    std::uint32_t word = 0;
    for (int j = 0; j < 4; ++j) {
      word = (word << 8) | k[next];
      next = next + 1 == n ? 0 : next + 1;
    }
    p[i] ^= word;
  }

  // Each encryption already uses the entries replaced before it.
  std::uint32_t block[2] = {0, 0};
  for (std::size_t i = 0; i < kPWords; i += 2) {
    Encipher(s, p, block[0], block[1]);
    p[i] = block[0];
    p[i + 1] = block[1];
  }
  for (std::size_t i = 0; i < kSBoxWords; i += 2) {
    Encipher(s, p, block[0], block[1]);
    s[i] = block[0];
    s[i + 1] = block[1];
  }
  SecureZero(block, sizeof block);
  InitChaining(vector);
}

}  // namespace ssaver
