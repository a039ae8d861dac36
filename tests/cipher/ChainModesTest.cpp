// The eight chaining modes, stream and text coding, and the protection hooks
// of the cipher object, on Blowfish.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cipher/Blowfish.h"
#include "platform/Streams.h"
#include "protection/Progress.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::Bytes;
using testing::PatternBytes;
using testing::TXorProtection;

constexpr ChainMode kAllModes[] = {chainCTS, chainCBC,    chainCFB,    chainOFB,
                                   chainECB, chainCTSMAC, chainCBCMAC, chainCFBMAC};

Bytes Copy(std::span<const std::uint8_t> bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

class ChainModesTest : public ::testing::Test {
 protected:
  // Codes data in calls of the given lengths, from the state InitKey leaves.
  std::pair<Bytes, Bytes> Code(ChainMode mode, Bytes data, std::initializer_list<int> calls,
                               bool encrypt = true) {
    cipher->SetChaining(mode);
    cipher->InitKey("chain test");
    std::size_t at = 0;
    for (int n : calls) {
      if (encrypt) {
        cipher->EncryptBuffer(data.data() + at, data.data() + at, n);
      } else {
        cipher->DecryptBuffer(data.data() + at, data.data() + at, n);
      }
      at += static_cast<std::size_t>(n);
    }
    return {data, Copy(cipher->ChainRegister())};
  }

  Bytes KeyStreamBlock() {
    Bytes s = Copy(cipher->ChainRegister());
    cipher->EncryptBlock(s.data());
    return s;
  }

  Ref<TCipher_Blowfish> cipher = MakeRef<TCipher_Blowfish>();
};

TEST_F(ChainModesTest, SizeZeroChangesNothing) {
  for (ChainMode mode : kAllModes) {
    cipher->SetChaining(mode);
    cipher->InitKey("pw");
    Bytes data(8, 5);
    cipher->EncryptBuffer(data.data(), data.data(), 0);
    cipher->DecryptBuffer(data.data(), data.data(), -4);
    EXPECT_EQ(data, Bytes(8, 5));
    EXPECT_EQ(Copy(cipher->ChainRegister()), Copy(cipher->InitVector())) << int(mode);
  }
}

TEST_F(ChainModesTest, UninitialisedCipherWritesNothing) {
  Bytes data(16, 5), out(16, 0);
  EXPECT_THROW(cipher->EncryptBuffer(data.data(), out.data(), 16), ECipherException);
  EXPECT_THROW(cipher->DecryptBuffer(data.data(), out.data(), 16), ECipherException);
  EXPECT_EQ(out, Bytes(16, 0));
  EXPECT_EQ(Copy(cipher->ChainRegister()), Bytes(8, 0xFF));
}

// A message shorter than a block is coded with the key stream E(R).
TEST_F(ChainModesTest, ShortCtsMessageIsXoredWithTheKeyStream) {
  cipher->InitKey("pw");
  const Bytes iv = Copy(cipher->InitVector());
  const Bytes stream = KeyStreamBlock();
  const Bytes plain = {'P', 'L', 'O', 'K'};
  Bytes data = plain;
  cipher->EncryptBuffer(data.data(), data.data(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(data[i], plain[i] ^ stream[i]);
  Bytes reg = iv;
  for (int i = 0; i < 8; ++i) reg[i] ^= stream[i];
  EXPECT_EQ(Copy(cipher->ChainRegister()), reg);

  cipher->ResetChain();
  cipher->DecryptBuffer(data.data(), data.data(), 4);
  EXPECT_EQ(data, plain);
}

// In CTS the register is the initial vector xor every ciphertext block.
TEST_F(ChainModesTest, CtsRegisterAccumulatesTheCiphertext) {
  const auto [coded, reg] = Code(chainCTS, PatternBytes(24), {24});
  Bytes expected = Copy(cipher->InitVector());
  for (std::size_t i = 0; i < 24; ++i) expected[i % 8] ^= coded[i];
  EXPECT_EQ(reg, expected);
  // Decryption moves the register the same way.
  EXPECT_EQ(Code(chainCTS, coded, {24}, false).second, expected);
}

// Calls whose lengths are whole blocks (but the last) code one message; other
// cuts change the result in the block modes but not in the byte-wise ones.
TEST_F(ChainModesTest, SplitCallsCodeOneMessage) {
  const Bytes data = PatternBytes(17);
  for (ChainMode mode : kAllModes) {
    const auto whole = Code(mode, data, {17});
    EXPECT_EQ(Code(mode, data, {8, 9}), whole) << int(mode);
    EXPECT_EQ(Code(mode, data, {0, 16, 1}), whole) << int(mode);
    const auto odd = Code(mode, data, {5, 12});
    const bool byteWise = mode == chainCFB || mode == chainOFB || mode == chainCFBMAC;
    if (byteWise) {
      EXPECT_EQ(odd, whole) << int(mode);
    } else if (mode != chainECB) {
      EXPECT_NE(odd.second, whole.second) << int(mode);
    }
  }
}

TEST_F(ChainModesTest, DecryptUndoesEncryptForEveryLength) {
  for (ChainMode mode : {chainCTS, chainCBC, chainCFB, chainOFB, chainECB}) {
    for (int length = 0; length <= 40; ++length) {
      const Bytes plain = PatternBytes(static_cast<std::size_t>(length), length);
      const auto [coded, reg] = Code(mode, plain, {length});
      if (length > 0) {
        EXPECT_NE(coded, plain) << int(mode) << " length " << length;
      }
      // In place...
      const auto [back, backReg] = Code(mode, coded, {length}, false);
      EXPECT_EQ(back, plain) << int(mode) << " length " << length;
      // ...and into a separate buffer.
      cipher->ResetChain();
      Bytes out(plain.size(), 0xEE);
      cipher->DecryptBuffer(coded.data(), out.data(), length);
      EXPECT_EQ(out, plain) << int(mode) << " length " << length;
    }
  }
}

// An ECB tail is the key stream's: it comes back on decryption and does not
// depend on what earlier calls left in the scratch block.
TEST_F(ChainModesTest, EcbTailDependsOnlyOnTheRegister) {
  const Bytes plain = PatternBytes(13);
  const Bytes first = Code(chainECB, plain, {13}).first;
  cipher->SetChaining(chainCFB);
  Bytes junk = PatternBytes(40, 9);
  cipher->EncryptBuffer(junk.data(), junk.data(), 40);  // leaves other bytes in the scratch block
  cipher->SetChaining(chainECB);
  cipher->ResetChain();
  Bytes again = plain;
  cipher->EncryptBuffer(again.data(), again.data(), 13);
  EXPECT_EQ(again, first);
}

TEST_F(ChainModesTest, MacModesWriteNothingAndDecryptAsEncrypt) {
  for (ChainMode mode : {chainCTSMAC, chainCBCMAC, chainCFBMAC}) {
    const Bytes data = PatternBytes(21);
    Bytes out(21, 0xEE);
    cipher->SetChaining(mode);
    cipher->InitKey("mac");
    cipher->EncryptBuffer(data.data(), out.data(), 21);
    const Bytes value = Copy(cipher->ChainRegister());
    EXPECT_NE(value, Copy(cipher->InitVector()));
    cipher->ResetChain();
    EXPECT_EQ(Copy(cipher->ScratchBlock()), value);  // where the value stands after a reset
    cipher->DecryptBuffer(data.data(), out.data(), 21);
    EXPECT_EQ(Copy(cipher->ChainRegister()), value) << int(mode);
    EXPECT_EQ(out, Bytes(21, 0xEE));
    EXPECT_EQ(cipher->DecryptText("some text"), "");
  }
}

// The tail's own bytes do not enter the value of the block MAC modes.
TEST_F(ChainModesTest, BlockMacIgnoresTheTailBytes) {
  for (ChainMode mode : {chainCTSMAC, chainCBCMAC}) {
    EXPECT_EQ(Code(mode, PatternBytes(5, 1), {5}).second,
              Code(mode, PatternBytes(5, 2), {5}).second);
    EXPECT_NE(Code(mode, PatternBytes(13, 1), {13}).second,
              Code(mode, PatternBytes(13, 2), {13}).second);
  }
  EXPECT_NE(Code(chainCFBMAC, PatternBytes(5, 1), {5}).second,
            Code(chainCFBMAC, PatternBytes(5, 2), {5}).second);
}

// The block modes code runs of whole blocks several at a time; a model that
// takes the steps one block at a time, through EncryptBlock and DecryptBlock
// only, must agree for every length around the runs' sizes, in place and
// into a separate buffer, in both directions, from a register left mid-message.
TEST_F(ChainModesTest, RunsOfBlocksAgreeWithOneBlockAtATime) {
  struct Model {
    TCipher& cipher;
    Bytes r, s;
    Bytes E(Bytes x) {
      cipher.EncryptBlock(x.data());
      return x;
    }
    Bytes D(Bytes x) {
      cipher.DecryptBlock(x.data());
      return x;
    }
    static Bytes Xor(const Bytes& a, const Bytes& b) {
      Bytes x(a.size());
      for (std::size_t i = 0; i < a.size(); ++i) x[i] = a[i] ^ b[i];
      return x;
    }
    Bytes Code(ChainMode mode, const Bytes& in, bool encrypt) {
      Bytes out = in;
      std::size_t i = 0;
      for (; i + 8 <= in.size(); i += 8) {
        const Bytes block(in.begin() + i, in.begin() + i + 8);
        Bytes result;
        if (mode == chainECB) {
          result = encrypt ? E(block) : D(block);
        } else if (mode == chainCTSMAC || mode == chainCBCMAC) {
          s = E(Xor(block, r));
          r = mode == chainCTSMAC ? Xor(r, s) : s;
          continue;
        } else if (encrypt) {
          result = E(Xor(block, r));
          r = mode == chainCTS ? Xor(r, result) : result;
        } else {
          result = Xor(D(block), r);
          r = mode == chainCTS ? Xor(r, block) : block;
        }
        std::copy(result.begin(), result.end(), out.begin() + i);
      }
      if (i < in.size()) {
        s = E(r);
        if (!IsMacMode(mode)) {
          for (std::size_t j = i; j < in.size(); ++j) out[j] = in[j] ^ s[j - i];
        }
        r = Xor(r, s);
      }
      return out;
    }
  };
  cipher->InitKey("runs of blocks");
  const Bytes lead = PatternBytes(24, 3);
  for (ChainMode mode : {chainCTS, chainCBC, chainECB, chainCTSMAC, chainCBCMAC}) {
    for (const bool encrypt : {true, false}) {
      for (std::size_t length = 0; length <= 8 * 19 + 7; ++length) {
        for (const bool inPlace : {true, false}) {
          // Move the register away from the initial vector first.
          cipher->SetChaining(mode);
          cipher->ResetChain();
          Bytes scratch = lead;
          cipher->EncryptBuffer(scratch.data(), scratch.data(), 24);
          Model model{*cipher, Copy(cipher->ChainRegister()), {}};

          const Bytes in = PatternBytes(length, static_cast<int>(length));
          Bytes out = inPlace ? in : Bytes(length, 0xEE);
          const auto n = static_cast<std::int32_t>(length);
          if (encrypt) {
            cipher->EncryptBuffer(inPlace ? out.data() : in.data(), out.data(), n);
          } else {
            cipher->DecryptBuffer(inPlace ? out.data() : in.data(), out.data(), n);
          }
          const Bytes expected = model.Code(mode, in, encrypt || IsMacMode(mode));
          const std::string where = "mode " + std::to_string(int(mode)) +
                                    (encrypt ? " enc" : " dec") + " length " +
                                    std::to_string(length) + (inPlace ? " in place" : " apart");
          if (IsMacMode(mode)) {
            EXPECT_EQ(out, inPlace ? in : Bytes(length, 0xEE)) << where;
            if (length > 0) {
              EXPECT_EQ(Copy(cipher->ScratchBlock()), model.s) << where;
            }
          } else {
            EXPECT_EQ(out, expected) << where;
          }
          EXPECT_EQ(Copy(cipher->ChainRegister()), model.r) << where;
        }
      }
    }
  }
}

TEST_F(ChainModesTest, DecryptTextGivesTheSameLength) {
  cipher->InitKey("pw");
  Bytes data = testing::AsBytes("a text of 21 letters.");
  cipher->EncryptBuffer(data.data(), data.data(), 21);
  cipher->ResetChain();
  EXPECT_EQ(cipher->DecryptText(std::string(data.begin(), data.end())), "a text of 21 letters.");
}

class CryptStreamTest : public ChainModesTest {
 protected:
  static void Record(void* context, TProtection*, std::int32_t current, std::int32_t total) {
    static_cast<std::vector<std::pair<int, int>>*>(context)->emplace_back(current, total);
  }

  static TMemoryStream StreamOf(const Bytes& bytes) { return testing::StreamOf(bytes); }
  static Bytes BytesOf(TMemoryStream& stream) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(stream.Memory()),
                 reinterpret_cast<const std::uint8_t*>(stream.Memory()) + stream.Size());
  }

  std::vector<std::pair<int, int>> progress;
  const ScopedProgressHandler reporting_{{&Record, &progress}};
};

TEST_F(CryptStreamTest, EqualsOneBufferCallWithProgressPerPiece) {
  const Bytes plain = PatternBytes(10000);
  for (ChainMode mode : kAllModes) {
    const auto [expected, expectedReg] = Code(mode, plain, {10000});
    cipher->InitKey("chain test");
    TMemoryStream source = StreamOf(plain), dest;
    progress.clear();
    cipher->CryptStream(&source, &dest, 10000, true);
    EXPECT_EQ(Copy(cipher->ChainRegister()), expectedReg) << int(mode);
    if (IsMacMode(mode)) {
      EXPECT_EQ(dest.Size(), 0) << int(mode);
    } else {
      EXPECT_EQ(BytesOf(dest), expected) << int(mode);
    }
    const std::vector<std::pair<int, int>> steps = {
        {0, 10000}, {4096, 10000}, {8192, 10000}, {10000, 10000}, {0, 0}};
    EXPECT_EQ(progress, steps) << int(mode);
  }
}

TEST_F(CryptStreamTest, CodesInPlaceAndBack) {
  const Bytes plain = PatternBytes(9000);
  cipher->InitKey("pw");
  TMemoryStream stream = StreamOf(plain);
  cipher->CryptStream(&stream, nullptr, -1, true);
  EXPECT_NE(BytesOf(stream), plain);
  EXPECT_EQ(stream.Size(), 9000);
  cipher->ResetChain();
  stream.SetPosition(0);
  cipher->DecryptStream(&stream, &stream, 9000);
  EXPECT_EQ(BytesOf(stream), plain);
}

// A short source ends the coding early, without error.
TEST_F(CryptStreamTest, ShortSourceEndsEarly) {
  cipher->InitKey("pw");
  TMemoryStream source = StreamOf(PatternBytes(100)), dest;
  cipher->CryptStream(&source, &dest, 5000, true);
  EXPECT_EQ(dest.Size(), 100);
  EXPECT_EQ(progress.back(), std::make_pair(0, 0));
  cipher->CryptStream(nullptr, &dest, 10, true);  // no source: nothing at all
  EXPECT_EQ(dest.Size(), 100);
}

TEST_F(CryptStreamTest, FailureStillEndsTheProgress) {
  TMemoryStream source = StreamOf(PatternBytes(100)), dest;
  EXPECT_THROW(cipher->CryptStream(&source, &dest, 100, true), ECipherException);
  EXPECT_EQ(progress.back(), std::make_pair(0, 0));
  EXPECT_EQ(dest.Size(), 0);
}

// One generic pass in actEncode or actDecode codes one message from the
// initial vector and returns the register there; actCalc keeps it running.
TEST(CipherHooks, PassesCodeOneMessageEach) {
  auto cipher = MakeRef<TCipher_Blowfish>("pw");
  const Bytes plain = PatternBytes(30);
  Bytes data = plain;
  cipher->ProcessBuffer(data.data(), 30, actEncode);
  EXPECT_EQ(Copy(cipher->ChainRegister()), Copy(cipher->InitVector()));
  Bytes direct = plain;
  cipher->EncryptBuffer(direct.data(), direct.data(), 30);
  EXPECT_EQ(data, direct);
  cipher->ResetChain();
  cipher->ProcessBuffer(data.data(), 30, actDecode);
  EXPECT_EQ(data, plain);

  cipher->SetChaining(chainCBCMAC);
  cipher->ProcessBuffer(data.data(), 16, actCalc);
  const Bytes afterOne = Copy(cipher->ChainRegister());
  cipher->ProcessBuffer(data.data(), 16, actCalc);
  EXPECT_NE(Copy(cipher->ChainRegister()), afterOne);
}

TEST(CipherHooks, UninitialisedCipherRefusesEveryPass) {
  auto cipher = MakeRef<TCipher_Blowfish>();
  for (ProtectionAction action : {actEncode, actDecode, actScramble, actCalc, actWipe}) {
    try {
      cipher->BeginCoding(action);
      FAIL() << "pass " << int(action) << " began";
    } catch (const ECipherException& e) {
      EXPECT_EQ(e.FailureCode, 3);
    }
  }
}

// Coding passes the data to the chained object first; decoding does the
// cipher's own work first, so decoding undoes a chain in reverse order.
TEST(CipherHooks, ChainOrderAndAllowedActions) {
  auto recorder = MakeRef<TXorProtection>();
  auto cipher = MakeRef<TCipher_Blowfish>("pw", recorder.get());
  const Bytes plain = PatternBytes(16);
  Bytes data = plain;
  cipher->ProcessBuffer(data.data(), 16, actEncode);
  EXPECT_EQ(recorder->seen.back(), plain);
  const Bytes coded = data;
  cipher->ProcessBuffer(data.data(), 16, actDecode);
  EXPECT_EQ(data, plain);
  Bytes xored = plain;
  for (auto& b : xored) b ^= 0x5A;
  EXPECT_EQ(recorder->seen.back(), xored);  // the cipher had already decrypted

  cipher->SetAllowedActions(kAllActions & ~ActionBit(actEncode));
  cipher->ProcessBuffer(data.data(), 16, actEncode);
  EXPECT_EQ(data, xored);  // only the chained object coded
}

// A wipe pass starts and ends from unpredictable register values.
TEST(CipherHooks, WipeRandomisesTheRegister) {
  auto cipher = MakeRef<TCipher_Blowfish>("pw");
  Bytes first(24, 0), second(24, 0);
  cipher->ProcessBuffer(first.data(), 24, actWipe);
  EXPECT_NE(Copy(cipher->ChainRegister()), Copy(cipher->InitVector()));
  cipher->ProcessBuffer(second.data(), 24, actWipe);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace ssaver
