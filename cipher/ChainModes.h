// The eight chaining modes, written once over any block primitive P:
//
//   P::kBlockSize          bytes in a block
//   P::Block               a block as a value, with ^
//   P::Load, P::Store      a block from and to bytes
//   P::Run                 the primitive set up for blocks coded one after
//                          the other: Encrypt(b), EncryptJoined(early, late)
//                          = Encrypt(early ^ late) with late xored in last
//   EncryptBlocks(blocks, n), DecryptBlocks(blocks, n)   independent blocks
//   DecryptBlocks(in, n, emit)   the same, each block handed to emit(i, b)
//
// The register R and the scratch block S are the cipher's, BlockSize bytes
// each. The rules:
//   chainCTS   C = E(P xor R), then R := R xor C (the register accumulates);
//   chainCBC   C = E(P xor R), then R := C;
//   chainECB   C = E(P), blocks independent;
//   chainCFB   8-bit cipher feedback: S = E(R), C = P xor S[0], C shifts into R;
//   chainOFB   8-bit output feedback: S = E(R), C = P xor S[0], S[0] shifts into R;
//   the MAC modes (chainCTSMAC, chainCBCMAC, chainCFBMAC) run their mode and
//   write nothing; the value is the register, and S ends with the last C of
//   the block MAC modes. Decryption in them advances R as encryption does.
// A final partial block in the block modes (CTS, CBC, ECB and their MAC
// forms) is coded with the key stream S = E(R), then R := R xor S, in both
// directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "protection/ByteHelpers.h"

namespace ssaver {

enum ChainMode : std::uint8_t {
  chainCTS = 0,     // block mode, the register accumulates the ciphertext by xor
  chainCBC = 1,     // cipher block chaining
  chainCFB = 2,     // 8-bit cipher feedback
  chainOFB = 3,     // 8-bit output feedback
  chainECB = 4,     // independent blocks
  chainCTSMAC = 5,  // the MAC modes write nothing; the value is the chaining register
  chainCBCMAC = 6,
  chainCFBMAC = 7,
};

constexpr bool IsMacMode(ChainMode mode) {
  return mode >= chainCTSMAC;
}

template <class P>
class TChainModes {
 public:
  using Block = typename P::Block;
  static constexpr std::size_t kBlock = P::kBlockSize;

  TChainModes(const P& primitive, ChainMode mode, std::uint8_t* chainRegister,
              std::uint8_t* scratchBlock)
      : p_(primitive), mode_(mode), r_(chainRegister), s_(scratchBlock) {}

  // Encrypts or decrypts size bytes from in to out (one buffer, or two that
  // do not overlap).
  void Code(bool encrypt, const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
    switch (mode_) {
      case chainCFB:
      case chainOFB:
      case chainCFBMAC:
        CodeBytes(in, out, size, encrypt);
        break;
      case chainCTSMAC:
      case chainCBCMAC:
        EncryptBlockMode(in, out, size);
        break;
      default:
        if (encrypt) {
          EncryptBlockMode(in, out, size);
        } else {
          DecryptBlockMode(in, out, size);
        }
        break;
    }
  }

 private:
  void EncryptBlockMode(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
    const std::size_t whole = size - size % kBlock;
    switch (mode_) {
      case chainCTS:
      case chainCBC:
        EncryptChained<true>(in, out, whole / kBlock, mode_ == chainCTS);
        break;
      case chainECB:
        if (out != in) std::memcpy(out, in, whole);
        p_.EncryptBlocks(out, whole / kBlock);
        break;
      case chainCTSMAC:
      case chainCBCMAC:
        EncryptChained<false>(in, out, whole / kBlock, mode_ == chainCTSMAC);
        break;
      default:
        break;
    }
    if (whole < size) Tail(in + whole, out + whole, size - whole, !IsMacMode(mode_));
  }

  void DecryptBlockMode(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
    const std::size_t whole = size - size % kBlock;
    if (mode_ == chainECB) {
      if (out != in) std::memcpy(out, in, whole);
      p_.DecryptBlocks(out, whole / kBlock);
    } else {
      DecryptChained(in, out, whole / kBlock, mode_ == chainCTS);
    }
    if (whole < size) Tail(in + whole, out + whole, size - whole, true);
  }

  // Chained encryption is one block after the other, so its speed is the
  // latency from one block to the next. R is kept as base xor the last C,
  // and the last C joins the next block last: everything else is ready
  // before it. Without kWrite (the MAC modes) the last C goes to S.
  template <bool kWrite>
  void EncryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                      bool accumulate) {
    if (count == 0) return;
    const typename P::Run run(p_);
    Block base = P::Load(r_), c{};
    for (std::size_t i = 0; i < count; ++i, in += kBlock) {
      const Block next = run.EncryptJoined(P::Load(in) ^ base, c);
      base = accumulate ? base ^ c : Block{};
      c = next;
      if (kWrite) {
        P::Store(out, c);
        out += kBlock;
      }
    }
    P::Store(r_, base ^ c);
    if (!kWrite) P::Store(s_, c);
  }

  // Whole blocks decrypt independently: several in flight, R xored in as
  // each one leaves. Each C is read again just before its plaintext
  // overwrites it (in place), for the register.
  void DecryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                      bool accumulate) {
    if (count == 0) return;
    Block r = P::Load(r_);
    p_.DecryptBlocks(in, count, [&](std::size_t i, Block d) {
      const Block c = P::Load(in + kBlock * i);
      P::Store(out + kBlock * i, d ^ r);
      r = accumulate ? r ^ c : c;
    });
    P::Store(r_, r);
  }

  // S := E(R).
  void KeyStream(const typename P::Run& run) { P::Store(s_, run.Encrypt(P::Load(r_))); }

  // A final partial block: its bytes xor E(R) (when written), then R := R xor E(R).
  void Tail(const std::uint8_t* in, std::uint8_t* out, std::size_t m, bool write) {
    KeyStream(typename P::Run(p_));
    if (write) XorInto(in, s_, static_cast<std::int32_t>(m), out);
    P::Store(r_, P::Load(r_) ^ P::Load(s_));
  }

  void ShiftIn(std::uint8_t v) {
    std::memmove(r_, r_ + 1, kBlock - 1);
    r_[kBlock - 1] = v;
  }

  void CodeBytes(const std::uint8_t* in, std::uint8_t* out, std::size_t size, bool encrypt) {
    const typename P::Run run(p_);
    for (std::size_t i = 0; i < size; ++i) {
      KeyStream(run);
      const std::uint8_t byte = in[i];
      const auto coded = static_cast<std::uint8_t>(byte ^ s_[0]);
      switch (mode_) {
        case chainCFB:
          out[i] = coded;
          ShiftIn(encrypt ? coded : byte);
          break;
        case chainOFB:
          out[i] = coded;
          ShiftIn(s_[0]);
          break;
        default:  // chainCFBMAC
          ShiftIn(coded);
          break;
      }
    }
  }

  const P& p_;
  ChainMode mode_;
  std::uint8_t* r_;
  std::uint8_t* s_;
};

}  // namespace ssaver
