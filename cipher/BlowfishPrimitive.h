// BlowfishPrimitive: the Blowfish block function, 64-bit blocks, 16 rounds,
// over a key schedule held elsewhere (the S-boxes S1..S4 as 4 x 256 native
// words, then the P-array P1..P18). It keys the schedule and codes single
// blocks or runs of independent blocks; how blocks chain is the business of
// the modes (cipher/ChainModes.h).
//
// Block halves are big-endian words (the order of the published test
// vectors); key bytes are used cyclically across word boundaries.
//
// Everything that codes is inline: the modes are compiled around it, so a
// block stays in registers from one step to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/SecureWipe.h"
#include "protection/ByteHelpers.h"

namespace ssaver {

class BlowfishPrimitive {
 public:
  static constexpr std::size_t kBlockSize = 8;
  static constexpr std::size_t kMinKeySize = 1;
  static constexpr std::size_t kMaxKeySize = 56;
  static constexpr std::size_t kSBoxWords = 4 * 256;
  static constexpr std::size_t kPWords = 18;
  static constexpr std::size_t kScheduleWords = kSBoxWords + kPWords;

  // One block as its two halves.
  struct Block {
    std::uint32_t l = 0, r = 0;
    friend Block operator^(Block a, Block b) { return {a.l ^ b.l, a.r ^ b.r}; }
  };

  static Block Load(const std::uint8_t* p) { return {LoadBigEndian(p), LoadBigEndian(p + 4)}; }
  static void Store(std::uint8_t* p, Block block) {
    StoreBigEndian(p, block.l);
    StoreBigEndian(p + 4, block.r);
  }

  // schedule: kScheduleWords words, keyed or not; not owned.
  explicit BlowfishPrimitive(std::uint32_t* schedule) : s_(schedule) {}

  // Keys the schedule from length bytes at key (kMinKeySize..kMaxKeySize).
  void SetKey(const std::uint8_t* key, std::size_t length) const;

  Block Encrypt(Block block) const { return Code<true>(s_, s_ + kSBoxWords, block); }
  Block Decrypt(Block block) const { return Code<false>(s_, s_ + kSBoxWords, block); }

  // One block in place.
  void EncryptBlock(std::uint8_t* block) const { CodeInPlace<true>(block); }
  void DecryptBlock(std::uint8_t* block) const { CodeInPlace<false>(block); }

  // count independent blocks in place, several in flight at once.
  void EncryptBlocks(std::uint8_t* blocks, std::size_t count) const {
    CodeBlocks<true>(blocks, count);
  }
  void DecryptBlocks(std::uint8_t* blocks, std::size_t count) const {
    CodeBlocks<false>(blocks, count);
  }

  // count independent blocks from in, several in flight at once; each
  // coded block goes to emit(index, block) in order, after all the blocks
  // in flight with it were read.
  template <class Emit>
  void DecryptBlocks(const std::uint8_t* in, std::size_t count, Emit&& emit) const {
    const LocalP p(s_);
    CodeLanes<false>(p.Words(), in, count, emit);
  }

  // The P-array copied to the stack for a run of blocks: stores to the
  // blocks cannot alias it, so it need not be read again after each one.
  // Wiped when done, as key material.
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

  // The primitive set up for a run of blocks coded one after the other.
  class Run {
   public:
    explicit Run(const BlowfishPrimitive& primitive) : s_(primitive.s_), p_(primitive.s_) {}

    Block Encrypt(Block block) const { return Code<true>(s_, p_.Words(), block); }

    // E(early xor late), for a caller whose late block is ready after the
    // early one: late is xored in last, word by word as the rounds need it,
    // so the rounds that produce it overlap the start of this block's.
    Block EncryptJoined(Block early, Block late) const {
      const std::uint32_t* p = p_.Words();
      std::uint32_t l = early.l ^ p[0];
      KeepOrder(l);
      l ^= late.l;
      std::uint32_t r = (early.r ^ p[1]) ^ F(s_, l);
      KeepOrder(r);
      r ^= late.r;
      l = (l ^ p[2]) ^ F(s_, r);
      Rounds<true, 3>(s_, p, l, r);
      return {r ^ p[17], l};
    }

   private:
    const std::uint32_t* s_;
    LocalP p_;
  };

 private:
  static std::uint32_t LoadBigEndian(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return SwapByteOrder(word);
  }
  static void StoreBigEndian(std::uint8_t* p, std::uint32_t word) {
    word = SwapByteOrder(word);
    std::memcpy(p, &word, sizeof word);
  }

  static std::uint32_t F(const std::uint32_t* s, std::uint32_t x) {
    return ((s[x >> 24] + s[256 + ((x >> 16) & 0xFF)]) ^ s[512 + ((x >> 8) & 0xFF)]) +
           s[768 + (x & 0xFF)];
  }

  // An empty barrier: the compiler may not reassociate the xors on either
  // side of it, whose order decides which operand waits for the others.
  static void KeepOrder(std::uint32_t& value) { asm("" : "+r"(value)); }

  // The index into P of step i: decryption runs the P-array backwards.
  template <bool kEncrypt>
  static constexpr int Step(int i) {
    return kEncrypt ? i : 17 - i;
  }

  // The 16 rounds on one block. l comes in already xored with P[Step(0)];
  // each P word is xored into the waiting half while F of the other half is
  // under way, so one xor per round stands on the critical path. The block
  // comes out as (r xor P[Step(17)], l). Rounds<kEncrypt, 3> leaves out the
  // first two, for a caller that codes them itself.
  template <bool kEncrypt, int kFirst = 1>
  static void Rounds(const std::uint32_t* s, const std::uint32_t* p, std::uint32_t& l,
                     std::uint32_t& r) {
#pragma GCC unroll 8
    for (int i = kFirst; i < 16; i += 2) {
      r = (r ^ p[Step<kEncrypt>(i)]) ^ F(s, l);
      l = (l ^ p[Step<kEncrypt>(i + 1)]) ^ F(s, r);
    }
  }

  template <bool kEncrypt>
  static Block Code(const std::uint32_t* s, const std::uint32_t* p, Block block) {
    std::uint32_t x = block.l ^ p[Step<kEncrypt>(0)];
    Rounds<kEncrypt>(s, p, x, block.r);
    return {block.r ^ p[Step<kEncrypt>(17)], x};
  }

  template <bool kEncrypt>
  void CodeInPlace(std::uint8_t* block) const {
    const Block coded = Code<kEncrypt>(s_, s_ + kSBoxWords, Load(block));
    StoreBigEndian(block, coded.l);
    // Two stores, as the loads were: merged into one vector store, the block
    // would come back to the next load late.
    asm volatile("" ::: "memory");
    StoreBigEndian(block + 4, coded.r);
  }

  // Independent blocks in flight at once: their round chains overlap, which
  // hides the latency of each.
  static constexpr std::size_t kLanes = 8;

  template <bool kEncrypt, class Emit>
  void CodeLanes(const std::uint32_t* p, const std::uint8_t* in, std::size_t count,
                 Emit& emit) const {
    const std::uint32_t* s = s_;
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
        for (std::size_t j = 0; j < kLanes; ++j) {
          r[j] = (r[j] ^ p[Step<kEncrypt>(k)]) ^ F(s, l[j]);
        }
#pragma GCC unroll 8
        for (std::size_t j = 0; j < kLanes; ++j) {
          l[j] = (l[j] ^ p[Step<kEncrypt>(k + 1)]) ^ F(s, r[j]);
        }
      }
#pragma GCC unroll 8
      for (std::size_t j = 0; j < kLanes; ++j) {
        emit(i + j, Block{r[j] ^ p[Step<kEncrypt>(17)], l[j]});
      }
    }
    for (; i < count; ++i) emit(i, Code<kEncrypt>(s, p, Load(in + 8 * i)));
  }

  template <bool kEncrypt>
  void CodeBlocks(std::uint8_t* blocks, std::size_t count) const {
    const LocalP p(s_);
    auto store = [blocks](std::size_t i, Block block) { Store(blocks + 8 * i, block); };
    CodeLanes<kEncrypt>(p.Words(), blocks, count, store);
  }

  std::uint32_t* s_;
};

}  // namespace ssaver
