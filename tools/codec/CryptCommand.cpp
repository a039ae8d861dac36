// ssaver-codec encrypt / decrypt: standard input through Blowfish in one of
// the eight chaining modes, keyed from a password file.
#include <cstdio>
#include <string>
#include <vector>

#include "cipher/Blowfish.h"
#include "platform/Format.h"
#include "platform/PasswordFile.h"
#include "platform/Streams.h"
#include "protection/StringFormats.h"
#include "tools/common/ToolCommand.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

namespace {

// A whole number of blocks, so that only the input's end can be a partial block.
constexpr std::size_t kPieceSize = 1 << 16;
// Holds as 65536 / 8 = 8192 blocks. With an uneven size, each full piece would end in a partial
// block and the output would depend on where the pieces were cut.
static_assert(kPieceSize % TCipher_Blowfish::kBlockSize == 0);

// Shared by both commands. The table doesn't say which options are required: RunCrypt enforces
// that by calling Required for the mode and the password file, and Has for the vector.
constexpr CommandOption kOptions[] = {{"mode", true}, {"password-file", true}, {"iv", true}};

struct ModeName {
  const char* name;
  ChainMode mode;
};
// The names are repeated in ParseMode's error message and in the help text, so a change here has
// to be made there too.
constexpr ModeName kModes[] = {
    {"cts", chainCTS}, {"cbc", chainCBC},       {"cfb", chainCFB},       {"ofb", chainOFB},
    {"ecb", chainECB}, {"ctsmac", chainCTSMAC}, {"cbcmac", chainCBCMAC}, {"cfbmac", chainCFBMAC},
};

// Compares the whole name with case, so "CBC" is refused where "cbc" is accepted.
ChainMode ParseMode(const std::string& text) {
  for (const ModeName& mode : kModes) {
    if (text == mode.name) return mode.mode;
  }
  throw UsageError(FormatText(
      "unknown mode '%s' (cts, cbc, cfb, ofb, ecb, ctsmac, cbcmac or cfbmac)", text.c_str()));
}

// Takes both letter cases and returns -1 for any other character, which ParseVector tests before
// combining two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly one block, as 16 hexadecimal digits.
std::string ParseVector(const std::string& text) {
  constexpr std::size_t kBlock = TCipher_Blowfish::kBlockSize;
  std::string vector;
  // Only a text of exactly 16 characters enters the loop, which keeps text[i + 1] in range.
  if (text.size() == 2 * kBlock) {
    for (std::size_t i = 0; i < text.size(); i += 2) {
      const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
      // Stopping early leaves the vector shorter than a block, so the one size check below catches
      // a bad digit as well as a wrong length. The pair "1f" gives 1 * 16 + 15 = 31.
      if (high < 0 || low < 0) break;
      vector += static_cast<char>(high * 16 + low);
    }
  }
  if (vector.size() != kBlock) {
    throw UsageError("--iv takes 8 bytes as 16 hexadecimal digits");
  }
  return vector;
}

// Runs both commands. The mode, vector and operands are checked before the password file is
// opened, and the key is set before any input is read, so a mistake in the arguments produces no
// output.
int RunCrypt(const CommandArguments& arguments, bool encrypt) {
  const ChainMode mode = ParseMode(arguments.Required("mode"));
  const std::string& passwordFile = arguments.Required("password-file");
  std::string vector;
  if (arguments.Has("iv")) vector = ParseVector(arguments.Required("iv"));
  if (!arguments.Operands().empty()) {
    throw UsageError("encrypt and decrypt read standard input and take no file names");
  }

  auto cipher = MakeRef<TCipher_Blowfish>();
  cipher->SetChaining(mode);
  {
    // The inner block ends the password's lifetime as soon as the key is set, before the possibly
    // long read of the input.
    const SecretString password = ReadPasswordFile(passwordFile);
    // An empty password would key the cipher with a digest anyone can compute.
    if (password.empty()) {
      throw Exception(encrypt ? "Cannot encrypt with an empty password"
                              : "Cannot decrypt with an empty password");
    }
    // The vector is passed without a length, so it must hold a full block; ParseVector returns 8
    // bytes or throws. It is therefore empty only when --iv was not given, and nullptr then
    // selects the vector derived from the password.
    cipher->InitKey(password.str(), vector.empty() ? nullptr : vector.data());
  }

  // The whole input is one message, coded in pieces as it arrives: the
  // register runs on from piece to piece, and only the last piece may end
  // in a partial block.
  const bool mac = IsMacMode(mode);
  std::vector<std::uint8_t> piece(kPieceSize);
  // Counts across pieces in 64 bits, as the input may be far longer than one piece; the MAC modes
  // need it for the tail check below.
  std::int64_t total = 0;
  for (;;) {
    const std::size_t n = ReadStdin(piece.data(), piece.size());
    if (n == 0) break;
    total += static_cast<std::int64_t>(n);
    const auto size = static_cast<std::int32_t>(n);
    // A MAC is the chaining value left by encrypting, so decrypt with a MAC mode also encrypts and
    // prints the same value as encrypt does. Both calls code the piece in place.
    if (encrypt || mac) {
      cipher->EncryptBuffer(piece.data(), piece.data(), size);
    } else {
      cipher->DecryptBuffer(piece.data(), piece.data(), size);
    }
    // In a MAC mode the coded bytes are dropped, and the next read overwrites them.
    if (!mac) WriteAllStdout(piece.data(), n);
    // A piece that isn't full is taken as the end of the input. 100000 bytes come as 65536 and
    // then 34464, which ends the loop here; exactly 65536 bytes need a second read that returns 0.
    if (n < piece.size()) break;
  }
  if (!mac) return kExitOk;
  // An input of 20 bytes leaves 20 % 8 = 4, so the warning names 4 bytes. cfbmac is left out
  // because its partial block does enter the value. The warning goes to standard error, which
  // keeps standard output to the value alone, and the status stays 0.
  const std::int64_t tail = total % TCipher_Blowfish::kBlockSize;
  if (tail != 0 && mode != chainCFBMAC) {
    std::fprintf(stderr,
                 "ssaver-codec: warning: the input's length is not a multiple of 8; its last "
                 "%d bytes do not enter the value\n",
                 static_cast<int>(tail));
  }
  // Read only after the last piece, since each coded block changes the register. Its 8 bytes
  // become 16 hexadecimal digits and a newline. For empty input this is the register as InitKey
  // left it.
  const auto value = cipher->ChainRegister();
  const std::string line =
      ConvertToFormat(value.data(), static_cast<std::int32_t>(value.size()), 1016) + "\n";
  WriteAllStdout(line.data(), line.size());
  return kExitOk;
}

int RunEncrypt(const CommandArguments& arguments) {
  return RunCrypt(arguments, true);
}
int RunDecrypt(const CommandArguments& arguments) {
  return RunCrypt(arguments, false);
}

// The arguments are joined to the neighbouring text by literal concatenation, so both must be
// string literals.
#define SSAVER_CRYPT_HELP(VERB, DOES)                                               \
  "Usage: ssaver-codec " VERB                                                       \
  " --mode MODE --password-file PWFILE [--iv HEX]\n"                                \
  "\n"                                                                              \
  "Reads all of standard input and " DOES                                           \
  " it as one message with Blowfish, keyed\n"                                       \
  "with the MD4 digest of the password in PWFILE (its bytes with one trailing\n"    \
  "line break removed; PWFILE may be a pipe; an empty password is refused).\n"      \
  "The input is coded in pieces as it arrives, so any length fits in memory.\n"     \
  "\n"                                                                              \
  "  --mode MODE  cts, cbc, cfb, ofb or ecb: writes the coded bytes to standard\n"  \
  "               output, as many as were read. ctsmac, cbcmac or cfbmac: writes\n" \
  "               no data but the final chaining value (8 bytes) in lower-case\n"   \
  "               hexadecimal and a newline; in ctsmac and cbcmac the last bytes\n" \
  "               of an input whose length is not a multiple of 8 do not enter\n"   \
  "               the value (a warning says so).\n"                                 \
  "  --iv HEX     the initial vector, 8 bytes as 16 hexadecimal digits. Without\n"  \
  "               it the vector is derived from the password alone, so the same\n"  \
  "               password without --iv always gives the same key stream: equal\n"  \
  "               messages give equal output. Give a fresh vector per message\n"    \
  "               where that matters.\n"                                            \
  "\n"                                                                              \
  "A final partial block is coded with the key stream, so the output is exactly\n"  \
  "as long as the input; decrypt with the same mode, password and vector.\n"        \
  "\n"

const ToolCommand kEncryptCommand{
    "encrypt",
    "encrypt standard input with Blowfish",
    SSAVER_CRYPT_HELP("encrypt", "encrypts"),
    kOptions,
    RunEncrypt,
};

const ToolCommand kDecryptCommand{
    "decrypt",
    "decrypt standard input with Blowfish",
    SSAVER_CRYPT_HELP("decrypt", "decrypts"),
    kOptions,
    RunDecrypt,
};

#undef SSAVER_CRYPT_HELP

// The commands are local to this file, so these two objects are what makes them reachable from the
// tool's command lookup.
const ToolCommandRegistration kEncryptRegistration{kEncryptCommand};
const ToolCommandRegistration kDecryptRegistration{kDecryptCommand};

}  // namespace

}  // namespace ssaver::tools
