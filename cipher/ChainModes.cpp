// The eight chaining modes of TCipher, its stream and text coding, and its
// protection hooks.
//
// In the chained block modes (CTS, CBC and their MAC forms) a final partial
// block is coded with the key stream E(R) and the register becomes R xor E(R),
// in both directions. ECB codes its tail the same way, so that decryption
// restores it.
#include <algorithm>
#include <array>
#include <cstring>

#include "cipher/Cipher.h"
#include "platform/Streams.h"
#include "protection/ByteHelpers.h"
#include "protection/Progress.h"
#include "protection/Random.h"

namespace ssaver {

namespace {

constexpr std::int32_t kStreamPiece = 4096;

// Whole blocks that decryption keeps in flight at once: their ciphertexts are
// saved aside, so that in-place decryption can still chain on them.
constexpr std::size_t kBatchBytes = 512;

inline void XorBytes(std::uint8_t* dest, const std::uint8_t* a, const std::uint8_t* b,
                     std::size_t n) {
  if (n == 8) {  // Blowfish's blocks: one word operation
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    x ^= y;
    std::memcpy(dest, &x, 8);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) dest[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
}

// The steps the modes share, on the register R and the scratch block S.
struct ModeEngine {
  TCipher& cipher;
  std::uint8_t* r;  // ChainRegister
  std::uint8_t* s;  // ScratchBlock
  std::size_t b;    // BlockSize

  // S := E(R).
  void KeyStream() {
    std::memcpy(s, r, b);
    cipher.EncryptBlock(s);
  }
  // The tail of the block modes: tail xor E(R), then R := R xor E(R).
  void Tail(const std::uint8_t* source, std::uint8_t* dest, std::size_t m, bool write) {
    KeyStream();
    if (write) XorBytes(dest, source, s, m);
    XorBytes(r, r, s, b);
  }
  void ShiftIn(std::uint8_t v) {
    std::memmove(r, r + 1, b - 1);
    r[b - 1] = v;
  }
};

}  // namespace

void TCipher::EncryptBuffer(const void* source, void* dest, std::int32_t size) {
  CheckInitialized();
  if (size <= 0 || blockSize_ <= 0) return;
  const auto* in = static_cast<const std::uint8_t*>(source);
  auto* out = static_cast<std::uint8_t*>(dest);
  const auto n = static_cast<std::size_t>(size);
  switch (chaining_) {
    case chainCFB:
    case chainOFB:
    case chainCFBMAC:
      CodeByteMode(in, out, n, true);
      break;
    default:
      EncryptBlockMode(in, out, n);
      break;
  }
}

void TCipher::DecryptBuffer(const void* source, void* dest, std::int32_t size) {
  CheckInitialized();
  if (size <= 0 || blockSize_ <= 0) return;
  const auto* in = static_cast<const std::uint8_t*>(source);
  auto* out = static_cast<std::uint8_t*>(dest);
  const auto n = static_cast<std::size_t>(size);
  switch (chaining_) {
    case chainCFB:
    case chainOFB:
    case chainCFBMAC:
      CodeByteMode(in, out, n, false);
      break;
    case chainCTSMAC:
    case chainCBCMAC:
      EncryptBlockMode(in, out, n);
      break;
    default:
      DecryptBlockMode(in, out, n);
      break;
  }
}

void TCipher::EncryptBlockMode(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  const auto b = static_cast<std::size_t>(blockSize_);
  std::uint8_t* r = chainRegister_.get();
  std::uint8_t* s = scratchBlock_.get();
  ModeEngine engine{*this, r, s, b};
  const std::size_t whole = size - size % b;
  switch (chaining_) {
    case chainCTS:
    case chainCBC:
      EncryptChained(in, out, whole / b, r, chaining_ == chainCTS, nullptr);
      break;
    case chainECB:
      if (out != in) std::memcpy(out, in, whole);
      EncryptBlocks(out, whole / b);
      break;
    case chainCTSMAC:
    case chainCBCMAC:
      // S := E(P xor R): the scratch block ends with the last one.
      EncryptChained(in, nullptr, whole / b, r, chaining_ == chainCTSMAC, s);
      break;
    default:
      break;
  }
  if (whole < size) engine.Tail(in + whole, out + whole, size - whole, !IsMacMode(chaining_));
}

void TCipher::DecryptBlockMode(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  const auto b = static_cast<std::size_t>(blockSize_);
  std::uint8_t* r = chainRegister_.get();
  ModeEngine engine{*this, r, scratchBlock_.get(), b};
  const std::size_t whole = size - size % b;
  if (chaining_ == chainECB) {
    if (out != in) std::memcpy(out, in, whole);
    DecryptBlocks(out, whole / b);
  } else {
    DecryptChained(in, out, whole / b, r, chaining_ == chainCTS);
  }
  if (whole < size) engine.Tail(in + whole, out + whole, size - whole, true);
}

void TCipher::EncryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                             std::uint8_t* chain, bool accumulate, std::uint8_t* last) {
  const auto b = static_cast<std::size_t>(blockSize_);
  for (std::size_t i = 0; i < count * b; i += b) {
    // Without a destination the block is coded where the last one goes.
    std::uint8_t* c = out != nullptr ? out + i : last;
    XorBytes(c, in + i, chain, b);
    EncryptBlock(c);
    if (accumulate) {
      XorBytes(chain, chain, c, b);
    } else {
      std::memcpy(chain, c, b);
    }
    if (last != nullptr && c != last && i + b == count * b) std::memcpy(last, c, b);
  }
}

void TCipher::DecryptChained(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                             std::uint8_t* chain, bool accumulate) {
  const auto b = static_cast<std::size_t>(blockSize_);
  const std::size_t whole = count * b;
  if (b <= kBatchBytes) {
    // Whole blocks decrypt independently; only the xor with R chains them.
    std::array<std::uint8_t, kBatchBytes> saved;
    const std::size_t batch = kBatchBytes / b * b;
    for (std::size_t done = 0; done < whole;) {
      const std::size_t bytes = std::min(batch, whole - done);
      std::memcpy(saved.data(), in + done, bytes);
      if (out != in) std::memcpy(out + done, in + done, bytes);
      DecryptBlocks(out + done, bytes / b);
      for (std::size_t i = 0; i < bytes; i += b) {
        XorBytes(out + done + i, out + done + i, chain, b);
        if (accumulate) {
          XorBytes(chain, chain, saved.data() + i, b);
        } else {
          std::memcpy(chain, saved.data() + i, b);
        }
      }
      done += bytes;
    }
    return;
  }
  // A block too large to save aside: one at a time through the scratch block.
  std::uint8_t* s = scratchBlock_.get();
  for (std::size_t i = 0; i < whole; i += b) {
    std::memcpy(s, in + i, b);
    std::memcpy(out + i, s, b);
    DecryptBlock(out + i);
    XorBytes(out + i, out + i, chain, b);
    if (accumulate) {
      XorBytes(chain, chain, s, b);
    } else {
      std::memcpy(chain, s, b);
    }
  }
}

void TCipher::CodeByteMode(const std::uint8_t* in, std::uint8_t* out, std::size_t size,
                           bool encrypt) {
  ModeEngine engine{*this, chainRegister_.get(), scratchBlock_.get(),
                    static_cast<std::size_t>(blockSize_)};
  const std::uint8_t* s = scratchBlock_.get();
  for (std::size_t i = 0; i < size; ++i) {
    engine.KeyStream();
    const std::uint8_t byte = in[i];
    switch (chaining_) {
      case chainCFB:
        if (encrypt) {
          const auto c = static_cast<std::uint8_t>(byte ^ s[0]);
          out[i] = c;
          engine.ShiftIn(c);
        } else {
          engine.ShiftIn(byte);
          out[i] = static_cast<std::uint8_t>(byte ^ s[0]);
        }
        break;
      case chainOFB:
        out[i] = static_cast<std::uint8_t>(byte ^ s[0]);
        engine.ShiftIn(s[0]);
        break;
      default:  // chainCFBMAC
        engine.ShiftIn(static_cast<std::uint8_t>(byte ^ s[0]));
        break;
    }
  }
}

void TCipher::CryptStream(TStream* source, TStream* dest, std::int32_t size, bool encrypt) {
  if (source == nullptr) return;
  const bool mac = IsMacMode(chaining_);
  const auto code = encrypt || mac ? &TCipher::EncryptBuffer : &TCipher::DecryptBuffer;
  if (dest == nullptr) dest = source;
  // The whole of a source is counted in 64 bits, so it may exceed the 32-bit size.
  std::int64_t total = size;
  if (size < 0) {
    total = source->Size();
    source->SetPosition(0);
  }
  ReportLargeProgress(this, 0, total);
  try {
    std::array<std::uint8_t, kStreamPiece> buffer{};
    std::int64_t destPosition = dest->Position();
    std::int64_t sourcePosition = source->Position();
    for (std::int64_t remaining = total; remaining > 0;) {
      // Both positions are set before every read and write, so that source
      // and dest may be one stream coded in place.
      if (!mac) source->SetPosition(sourcePosition);
      const std::int64_t n =
          source->Read(buffer.data(), std::min<std::int64_t>(remaining, kStreamPiece));
      if (!mac) sourcePosition = source->Position();
      if (n <= 0) break;
      (this->*code)(buffer.data(), buffer.data(), static_cast<std::int32_t>(n));
      if (!mac) {
        dest->SetPosition(destPosition);
        // A short write (a full disk) must not pass for coded data.
        dest->WriteBuffer(buffer.data(), n);
        destPosition = dest->Position();
      }
      remaining -= n;
      ReportLargeProgress(this, total - remaining, total);
    }
  } catch (...) {
    ReportProgress(this, 0, 0);
    throw;
  }
  ReportProgress(this, 0, 0);
}

std::string TCipher::DecryptText(const std::string& text) {
  std::string result(text.size(), '\0');
  DecryptBuffer(text.data(), result.data(), static_cast<std::int32_t>(text.size()));
  if (IsMacMode(chaining_)) result.clear();
  return result;
}

void TCipher::BeginCoding(ProtectionAction action) {
  CheckInitialized();
  if (action == actWipe) {
    RandomizeBuffer(TimeSeed(), chainRegister_.get(), blockSize_);
  } else if (action != actCalc) {
    ResetChain();
  }
  TProtection::BeginCoding(action);
}

void TCipher::EndCoding(ProtectionAction action) {
  TProtection::EndCoding(action);
  if (action == actWipe) {
    RandomizeBuffer(TimeSeed(), chainRegister_.get(), blockSize_);
  } else if (action != actCalc) {
    ResetChain();
  }
}

void TCipher::CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action) {
  if (!Allows(action)) return;
  if (action == actDecode) {
    DecryptBuffer(buffer, buffer, size);
  } else {
    EncryptBuffer(buffer, buffer, size);
  }
}

}  // namespace ssaver
