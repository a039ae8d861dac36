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

// An empty barrier: the compiler may not reassociate the xors on either
// side of it, whose order decides which operand waits for the others.
inline void KeepOrder(std::uint32_t& value) {
  asm("" : "+r"(value));
}

// The index into P of step i: decryption runs the P-array backwards.
template <bool kEncrypt>
constexpr int Step(int i) {
  return kEncrypt ? i : 17 - i;
}

// The 16 rounds on one block. l comes in already xored with P[Step(0)];
// each P word is xored into the waiting half while F of the other half is
// under way, so one xor per round stands on the critical path. The block
// comes out as (r xor P[Step(17)], l).
// Rounds<kEncrypt, 3> leaves out the first two, for a caller that codes them
// itself.
template <bool kEncrypt, int kFirst = 1>
inline void Rounds(const std::uint32_t* s, const std::uint32_t* p, std::uint32_t& l,
                   std::uint32_t& r) {
#pragma GCC unroll 8
  for (int i = kFirst; i < 16; i += 2) {
    r = (r ^ p[Step<kEncrypt>(i)]) ^ F(s, l);
    l = (l ^ p[Step<kEncrypt>(i + 1)]) ^ F(s, r);
  }
}

// One block as its two words, in place.
template <bool kEncrypt>
inline void CodeWords(const std::uint32_t* s, const std::uint32_t* p, std::uint32_t& l,
                      std::uint32_t& r) {
  std::uint32_t x = l ^ p[Step<kEncrypt>(0)];
  Rounds<kEncrypt>(s, p, x, r);
  l = r ^ p[Step<kEncrypt>(17)];
  r = x;
}

template <bool kEncrypt>
inline void CodeOneBlock(const std::uint32_t* schedule, std::uint8_t* block) {
  std::uint32_t l = LoadBigEndian(block), r = LoadBigEndian(block + 4);
  CodeWords<kEncrypt>(schedule, schedule + kSBoxWords, l, r);
  StoreBigEndian(block, l);
  // Two stores, as the loads were: merged into one vector store, the block
  // would come back to the next load late.
  asm volatile("" ::: "memory");
  StoreBigEndian(block + 4, r);
}

// The P-array on the stack: stores to the blocks cannot alias it, so it need
// not be read again after each one. Wiped when done, as key material.
class LocalP {
 public:
  explicit LocalP(const std::uint32_t* schedule) {
    std::memcpy(p_, schedule + kSBoxWords, sizeof p_);
  }
  ~LocalP() { SecureZero(p_, sizeof p_); }
  LocalP(const LocalP&) = delete;
  LocalP& operator=(const LocalP&) = delete;
  const std::uint32_t* Words() const { return p_; }

 private:
  std::uint32_t p_[kPWords];
};

// Independent blocks in flight at once: their round chains overlap, which
// hides the latency of each.
constexpr std::size_t kLanes = 8;

// count blocks from in, kLanes at a time, the rest one by one. Each coded
// block goes to emit(index, left word, right word), so the chained modes can
// xor the register in on the way out.
template <bool kEncrypt, class Emit>
inline void CodeLanes(const std::uint32_t* s, const std::uint32_t* p, const std::uint8_t* in,
                      std::size_t count, Emit&& emit) {
  std::size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    std::uint32_t l[kLanes], r[kLanes];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      l[j] = LoadBigEndian(in + 8 * (i + j)) ^ p[Step<kEncrypt>(0)];
      r[j] = LoadBigEndian(in + 8 * (i + j) + 4);
    }
#pragma GCC unroll 8
    for (int k = 1; k < 16; k += 2) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < kLanes; ++j) r[j] = (r[j] ^ p[Step<kEncrypt>(k)]) ^ F(s, l[j]);
#pragma GCC unroll 8
      for (std::size_t j = 0; j < kLanes; ++j) {
        l[j] = (l[j] ^ p[Step<kEncrypt>(k + 1)]) ^ F(s, r[j]);
      }
    }
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) emit(i + j, r[j] ^ p[Step<kEncrypt>(17)], l[j]);
  }
  for (; i < count; ++i) {
    std::uint32_t l = LoadBigEndian(in + 8 * i), r = LoadBigEndian(in + 8 * i + 4);
    CodeWords<kEncrypt>(s, p, l, r);
    emit(i, l, r);
  }
}

template <bool kEncrypt>
void CodeBlocks(const std::uint32_t* schedule, std::uint8_t* blocks, std::size_t count) {
  const LocalP p(schedule);
  CodeLanes<kEncrypt>(schedule, p.Words(), blocks, count,
                      [blocks](std::size_t i, std::uint32_t l, std::uint32_t r) {
                        StoreBigEndian(blocks + 8 * i, l);
                        StoreBigEndian(blocks + 8 * i + 4, r);
                      });
}

// Chained encryption is one block after the other, so its speed is the
// latency from one block's rounds to the next block's. The register stays
// in words, kept as base xor the last ciphertext, and each ciphertext word
// joins the next block by one xor, after everything else: its left word
// (xl, before its last P xor) is ready a round before the right one (cr),
// so the next block's first F overlaps the last round of this one.
template <bool kAccumulate, bool kWrite>
void EncryptChainedBlocks(const std::uint32_t* s, const std::uint32_t* p, const std::uint8_t* in,
                          std::uint8_t* out, std::size_t count, std::uint32_t& rl,
                          std::uint32_t& rr, std::uint32_t& cl, std::uint32_t& cr) {
  std::uint32_t bl = rl, br = rr;
  std::uint32_t xl = p[17];  // no ciphertext yet: xl xor P18 = 0
  cr = 0;
  for (std::size_t i = 0; i < count; ++i, in += 8) {
    std::uint32_t l = ((LoadBigEndian(in) ^ p[0]) ^ bl) ^ p[17];
    KeepOrder(l);  // else the compiler shares bl ^ xl with the update below
    l ^= xl;
    std::uint32_t r = ((LoadBigEndian(in + 4) ^ br) ^ p[1]) ^ F(s, l);
    KeepOrder(r);
    r ^= cr;
    l = (l ^ p[2]) ^ F(s, r);
    Rounds<true, 3>(s, p, l, r);
    if (kAccumulate) {
      bl ^= xl ^ p[17];
      br ^= cr;
    } else {
      bl = 0;
      br = 0;
    }
    xl = r;
    cr = l;
    if (kWrite) {
      StoreBigEndian(out, xl ^ p[17]);
      StoreBigEndian(out + 4, cr);
      out += 8;
    }
  }
  cl = xl ^ p[17];
  rl = bl ^ cl;
  rr = br ^ cr;
}

// Whole blocks decrypt independently: several in flight, the register xored
// in as each one leaves. Each ciphertext block is read again just before its
// plaintext overwrites it (in place), for the register.
template <bool kAccumulate>
void DecryptChainedBlocks(const std::uint32_t* s, const std::uint32_t* p, const std::uint8_t* in,
                          std::uint8_t* out, std::size_t count, std::uint32_t& rl,
                          std::uint32_t& rr) {
  CodeLanes<false>(s, p, in, count, [&](std::size_t i, std::uint32_t dl, std::uint32_t dr) {
    const std::uint32_t cl = LoadBigEndian(in + 8 * i), cr = LoadBigEndian(in + 8 * i + 4);
    StoreBigEndian(out + 8 * i, dl ^ rl);
    StoreBigEndian(out + 8 * i + 4, dr ^ rr);
    if (kAccumulate) {
      rl ^= cl;
      rr ^= cr;
    } else {
      rl = cl;
      rr = cr;
    }
  });
}

}  // namespace

const TCipherClass TCipher_Blowfish::Class("TCipher_Blowfish", kBlockSize, kMaxKeySize,
                                           kScheduleSize, kSelfTestVector, &CreateBlowfish);

TCipher_Blowfish::TCipher_Blowfish(const std::string& password, TProtection* chain)
    : TCipher(&Class, chain) {
  if (!password.empty()) InitKey(password);
}

void TCipher_Blowfish::EncryptBlock(void* block) {
  CodeOneBlock<true>(ScheduleWords(), static_cast<std::uint8_t*>(block));
}

void TCipher_Blowfish::DecryptBlock(void* block) {
  CodeOneBlock<false>(ScheduleWords(), static_cast<std::uint8_t*>(block));
}

void TCipher_Blowfish::EncryptBlocks(std::uint8_t* blocks, std::size_t count) {
  CodeBlocks<true>(ScheduleWords(), blocks, count);
}

void TCipher_Blowfish::DecryptBlocks(std::uint8_t* blocks, std::size_t count) {
  CodeBlocks<false>(ScheduleWords(), blocks, count);
}

void TCipher_Blowfish::EncryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                                      std::uint8_t* chain, bool accumulate, std::uint8_t* last) {
  if (count == 0) return;
  const std::uint32_t* s = ScheduleWords();
  const LocalP p(s);
  std::uint32_t rl = LoadBigEndian(chain), rr = LoadBigEndian(chain + 4);
  std::uint32_t cl = 0, cr = 0;
  if (out == nullptr) {
    if (accumulate) {
      EncryptChainedBlocks<true, false>(s, p.Words(), in, out, count, rl, rr, cl, cr);
    } else {
      EncryptChainedBlocks<false, false>(s, p.Words(), in, out, count, rl, rr, cl, cr);
    }
  } else if (accumulate) {
    EncryptChainedBlocks<true, true>(s, p.Words(), in, out, count, rl, rr, cl, cr);
  } else {
    EncryptChainedBlocks<false, true>(s, p.Words(), in, out, count, rl, rr, cl, cr);
  }
  StoreBigEndian(chain, rl);
  StoreBigEndian(chain + 4, rr);
  if (last != nullptr) {
    StoreBigEndian(last, cl);
    StoreBigEndian(last + 4, cr);
  }
}

void TCipher_Blowfish::DecryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                                      std::uint8_t* chain, bool accumulate) {
  if (count == 0) return;
  const std::uint32_t* s = ScheduleWords();
  const LocalP p(s);
  std::uint32_t rl = LoadBigEndian(chain), rr = LoadBigEndian(chain + 4);
  if (accumulate) {
    DecryptChainedBlocks<true>(s, p.Words(), in, out, count, rl, rr);
  } else {
    DecryptChainedBlocks<false>(s, p.Words(), in, out, count, rl, rr);
  }
  StoreBigEndian(chain, rl);
  StoreBigEndian(chain + 4, rr);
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
    CodeWords<true>(s, p, block[0], block[1]);
    p[i] = block[0];
    p[i + 1] = block[1];
  }
  for (std::size_t i = 0; i < kSBoxWords; i += 2) {
    CodeWords<true>(s, p, block[0], block[1]);
    s[i] = block[0];
    s[i + 1] = block[1];
  }
  SecureZero(block, sizeof block);
  InitChaining(vector);
}

}  // namespace ssaver
