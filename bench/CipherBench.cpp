// Blowfish, the chained modes and MD4 against OpenSSL's libcrypto and Botan.
#include <benchmark/benchmark.h>
#include <botan/cipher_mode.h>
#include <openssl/blowfish.h>
#include <openssl/md4.h>

#include <cstring>
#include <vector>

#include "bench/BenchTable.h"
#include "cipher/Blowfish.h"
#include "cipher/HashMD4.h"
#include "protection/ByteHelpers.h"

namespace ssaver::bench {

namespace {

// The Blowfish benchmarks all use this key, so both sides of a ratio run under the same key length
// and schedule.
constexpr std::uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                   0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};
constexpr std::uint8_t kVector[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
constexpr std::size_t kBufferSize = 1 << 20;

// Callers build the cipher before their timed loop, so keying is not counted. It would swamp a
// one-block timing: SetKey encrypts 521 blocks to fill the schedule, 9 for the P-array and 512 for
// the S-boxes.
Ref<TCipher_Blowfish> OurCipher(ChainMode mode) {
  Ref<TCipher_Blowfish> cipher = MakeRef<TCipher_Blowfish>();
  cipher->Init(kKey, sizeof kKey, kVector);
  cipher->SetChaining(mode);
  return cipher;
}

// A fixed pattern instead of random bytes, so our code and a peer start from identical input in
// every run. The cast keeps the low byte: i = 0, 1, 2 give 7, 138 and 13 (269 - 256).
std::vector<std::uint8_t> Message(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

// OpenSSL's BF_encrypt works on host-order words: the caller converts the
// block's big-endian halves, which is part of coding one block.
inline BF_LONG LoadWord(const std::uint8_t* p) {
  // memcpy reads the word without assuming that p is aligned. On a little-endian host the bytes 01
  // 23 45 67 load as 0x67452301, and the swap makes them 0x01234567.
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return SwapByteOrder(w);
}
inline void StoreWord(std::uint8_t* p, BF_LONG w) {
  const std::uint32_t v = SwapByteOrder(static_cast<std::uint32_t>(w));
  std::memcpy(p, &v, 4);
}

// The block lies in the caller's buffer for both, not in a local of the loop.
void OursBlock(benchmark::State& state, bool encrypt) {
  Ref<TCipher_Blowfish> cipher = OurCipher(chainECB);
  std::vector<std::uint8_t> buffer = Message(8);
  std::uint8_t* block = buffer.data();
  // Each pass codes the result of the pass before, in place, so the blocks depend on one another
  // and the time is the latency of a single block, not the throughput of several in flight.
  // OpenSslBlock chains its passes in the same way.
  for (auto _ : state) {
    if (encrypt) {
      cipher->EncryptBlock(block);
    } else {
      cipher->DecryptBlock(block);
    }
    benchmark::ClobberMemory();
  }
}

void OpenSslBlock(benchmark::State& state, bool encrypt) {
  BF_KEY key;
  BF_set_key(&key, sizeof kKey, kKey);
  std::vector<std::uint8_t> buffer = Message(8);
  std::uint8_t* block = buffer.data();
  for (auto _ : state) {
    BF_LONG words[2] = {LoadWord(block), LoadWord(block + 4)};
    if (encrypt) {
      BF_encrypt(words, &key);
    } else {
      BF_decrypt(words, &key);
    }
    StoreWord(block, words[0]);
    StoreWord(block + 4, words[1]);
    benchmark::ClobberMemory();
  }
}

// 1 MiB in one buffer call, as DecryptEntry codes an entry.
void OursBuffer(benchmark::State& state, bool encrypt) {
  Ref<TCipher_Blowfish> cipher = OurCipher(chainCTS);
  std::vector<std::uint8_t> buffer = Message(kBufferSize);
  const auto size = static_cast<std::int32_t>(buffer.size());
  for (auto _ : state) {
    if (encrypt) {
      cipher->EncryptBuffer(buffer.data(), buffer.data(), size);
    } else {
      cipher->DecryptBuffer(buffer.data(), buffer.data(), size);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // iterations() is 64-bit, so the product is too; 4096 passes of 1 MiB already exceed 32 bits.
  state.SetBytesProcessed(state.iterations() * size);
}

void OpenSslCbc(benchmark::State& state, bool encrypt) {
  BF_KEY key;
  BF_set_key(&key, sizeof kKey, kKey);
  std::vector<std::uint8_t> buffer = Message(kBufferSize);
  for (auto _ : state) {
    // BF_cbc_encrypt writes the last ciphertext block back into the vector it is given, so each
    // pass needs a fresh copy to start from kVector again.
    std::uint8_t vector[8];
    std::memcpy(vector, kVector, 8);
    BF_cbc_encrypt(buffer.data(), buffer.data(), static_cast<long>(buffer.size()), &key, vector,
                   encrypt ? BF_ENCRYPT : BF_DECRYPT);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

void BotanCbc(benchmark::State& state, bool encrypt) {
  // Without padding the length must be a multiple of 8, which kBufferSize is (131072 blocks). A
  // Botan build that lacks this mode throws here.
  auto mode = Botan::Cipher_Mode::create_or_throw("Blowfish/CBC/NoPadding",
                                                  encrypt ? Botan::ENCRYPTION : Botan::DECRYPTION);
  mode->set_key(kKey, sizeof kKey);
  std::vector<std::uint8_t> buffer = Message(kBufferSize);
  for (auto _ : state) {
    // start begins a new message from kVector on each pass, the counterpart of the vector copy in
    // OpenSslCbc.
    mode->start(kVector, sizeof kVector);
    mode->process(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

void OursMD4(benchmark::State& state, std::size_t size) {
  const std::vector<std::uint8_t> message = Message(size);
  Ref<THash_MD4> hash = MakeRef<THash_MD4>();
  for (auto _ : state) {
    // A whole digest per pass, from Start to Finish, because the one-shot MD4 call in OpenSslMD4
    // also includes its setup and final padding.
    hash->Start();
    hash->Feed(message.data(), static_cast<std::int32_t>(message.size()));
    hash->Finish();
    benchmark::DoNotOptimize(hash->DigestData().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void OpenSslMD4(benchmark::State& state, std::size_t size) {
  const std::vector<std::uint8_t> message = Message(size);
  unsigned char digest[MD4_DIGEST_LENGTH];
  for (auto _ : state) {
    MD4(message.data(), message.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

}  // namespace

// The table finds its times by benchmark name, so the strings given to Compare must match those
// given to Register exactly.
void RegisterCipherBenchmarks(Table& table) {
  table.Section("Blowfish and MD4 (ratio: peer time / our time)");
  for (const bool encrypt : {true, false}) {
    const std::string what = encrypt ? "encrypt" : "decrypt";
    Register("block/" + what + "/ours", OursBlock, encrypt);
    Register("block/" + what + "/openssl", OpenSslBlock, encrypt);
    table.Compare("one block " + what + " vs OpenSSL", "block/" + what + "/ours",
                  {"block/" + what + "/openssl"}, 1.0);
  }
  // Only the row against the fastest peer carries a target; the two single-peer rows are for
  // information. If ours took 10 ms, OpenSSL 12 and Botan 15, the rows would show 1.2, 1.5 and
  // 1.2, and the last would meet its 1.0.
  for (const bool encrypt : {false, true}) {
    const std::string what = encrypt ? "encrypt" : "decrypt";
    const std::string prefix = "buffer1MiB/" + what;
    Register(prefix + "/ours-cts", OursBuffer, encrypt);
    Register(prefix + "/openssl-cbc", OpenSslCbc, encrypt);
    Register(prefix + "/botan-cbc", BotanCbc, encrypt);
    const std::string ours = encrypt ? "EncryptBuffer" : "DecryptBuffer";
    table.Compare(ours + " CTS 1 MiB vs OpenSSL CBC", prefix + "/ours-cts",
                  {prefix + "/openssl-cbc"});
    table.Compare(ours + " CTS 1 MiB vs Botan CBC", prefix + "/ours-cts", {prefix + "/botan-cbc"});
    table.Compare(ours + " CTS 1 MiB vs fastest peer", prefix + "/ours-cts",
                  {prefix + "/openssl-cbc", prefix + "/botan-cbc"}, 1.0);
  }
  // Padding adds a further 64-byte block to both sizes: 2 blocks instead of 1 for the short
  // message, 16385 instead of 16384 for the long one. The short row thus mostly shows the cost per
  // call, and its target of 0 means that it is not held to a ratio.
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{64}}) {
    const std::string what = size == 64 ? "64B" : "1MiB";
    Register("md4/" + what + "/ours", OursMD4, size);
    Register("md4/" + what + "/openssl", OpenSslMD4, size);
    table.Compare("MD4 " + std::string(size == 64 ? "64 B" : "1 MiB") + " vs OpenSSL",
                  "md4/" + what + "/ours", {"md4/" + what + "/openssl"}, size == 64 ? 0.0 : 1.0);
  }
}

}  // namespace ssaver::bench
