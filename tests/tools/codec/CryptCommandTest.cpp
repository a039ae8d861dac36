// ssaver-codec encrypt / decrypt against the cipher library it drives.
#include <random>

#include "cipher/Blowfish.h"
#include "tests/tools/codec/CodecRun.h"

namespace ssaver::testing {
namespace {

// Runs ssaver-codec encrypt and decrypt and compares what they write with what the cipher library
// gives in this process for the same password, mode and input. Expected computes that reference,
// and the CryptCommand fixture supplies a password file that most tests name on the command line.
// The tests cover data modes, an explicit vector, MAC modes, the ways a password file can be
// given, and refusals. Exit status 2 stands for a wrong command line, 1 for a well-formed one that
// fails when it is carried out.
struct Mode {
  const char* name;
  ChainMode mode;
};
constexpr Mode kDataModes[] = {
    {"cts", chainCTS}, {"cbc", chainCBC}, {"cfb", chainCFB}, {"ofb", chainOFB}, {"ecb", chainECB}};

// What the library gives for the whole input as one message from InitKey's state.
std::string Expected(ChainMode mode, const std::string& password, const std::string& input,
                     bool encrypt = true, const char* vector = nullptr) {
  // A new cipher for each call, so no chaining state is left over from an earlier message.
  auto cipher = MakeRef<TCipher_Blowfish>();
  cipher->SetChaining(mode);
  // A null vector leaves the starting vector to InitKey. Otherwise it points to raw bytes, not to
  // the hex digits that --iv takes.
  cipher->InitKey(password, vector);
  std::string out = input;
  if (encrypt) {
    cipher->EncryptBuffer(out.data(), out.data(), static_cast<std::int32_t>(out.size()));
  } else {
    cipher->DecryptBuffer(out.data(), out.data(), static_cast<std::int32_t>(out.size()));
  }
  // A data mode's result is the buffer, as long as the input. For a MAC mode the coded bytes are
  // dropped and the value is read from the chain register.
  if (!IsMacMode(mode)) return out;
  std::string hex;
  for (std::uint8_t b : cipher->ChainRegister()) {
    // High half first: 0xA7 gives "a", then "7".
    hex += "0123456789abcdef"[b >> 4];
    hex += "0123456789abcdef"[b & 15];
  }
  return hex + "\n";
}

class CryptCommand : public CodecRunTest {
 protected:
  void SetUp() override {
    CodecRunTest::SetUp();
    // The file ends in a newline but the tests expect the key "TMarlowGap", so each comparison
    // also checks that the line end is dropped.
    password = File("pw", "TMarlowGap\n");
  }
  // The path of the password file, not the password itself.
  std::string password;
};

TEST_F(CryptCommand, EveryDataModeMatchesTheLibraryAndComesBack) {
  // A fixed seed, so a failure comes back with the same bytes.
  std::mt19937 random(3);
  // Sizes across the pieces standard input is coded in.
  for (std::size_t size : {0, 9, 4097, 65536, 200003}) {
    // Size 0 must give empty output with status 0. Against the 8-byte block, 9 and 4097 leave 1
    // byte over, 200003 leaves 3, and 65536 leaves none.
    std::string input(size, '\0');
    for (char& c : input) c = static_cast<char>(random());
    for (const Mode& mode : kDataModes) {
      const CodecResult encrypted =
          Codec({"encrypt", "--mode", mode.name, "--password-file", password}, input);
      ASSERT_EQ(encrypted.status, 0) << encrypted.err;
      // The round trip alone would also pass for a tool that changed nothing, so the encrypted
      // bytes are held against the library first.
      EXPECT_EQ(encrypted.out, Expected(mode.mode, "TMarlowGap", input)) << mode.name << size;
      const CodecResult decrypted =
          Codec({"decrypt", "--mode", mode.name, "--password-file", password}, encrypted.out);
      EXPECT_EQ(decrypted.out, input) << mode.name << size;
    }
  }
}

TEST_F(CryptCommand, VectorReplacesTheDerivedOne) {
  const std::string input = "seventeen bytes!!";
  const CodecResult plain = Codec({"encrypt", "--mode", "cbc", "--password-file", password}, input);
  // Sixteen hex digits of mixed case stand for the eight bytes 01 23 45 67 89 AB CD EF expected
  // below.
  const CodecResult withVector = Codec(
      {"encrypt", "--mode", "cbc", "--password-file", password, "--iv", "0123456789abCDef"}, input);
  EXPECT_EQ(withVector.status, 0) << withVector.err;
  EXPECT_NE(withVector.out, plain.out);
  EXPECT_EQ(withVector.out,
            Expected(chainCBC, "TMarlowGap", input, true, "\x01\x23\x45\x67\x89\xAB\xCD\xEF"));
}

TEST_F(CryptCommand, MacModesPrintTheValueOnly) {
  const std::string input(21, 'm');
  for (const Mode mode :
       {Mode{"ctsmac", chainCTSMAC}, Mode{"cbcmac", chainCBCMAC}, Mode{"cfbmac", chainCFBMAC}}) {
    for (const char* verb : {"encrypt", "decrypt"}) {
      const CodecResult result =
          Codec({verb, "--mode", mode.name, "--password-file", password}, input);
      EXPECT_EQ(result.status, 0) << result.err;
      // Both verbs are compared with the encrypting reference: decrypt must print the same MAC, as
      // a value to check and not as data turned back.
      EXPECT_EQ(result.out, Expected(mode.mode, "TMarlowGap", input)) << mode.name;
      // 21 is no multiple of 8: its last 5 bytes do not enter a block MAC.
      EXPECT_EQ(result.err.find("last 5 bytes do not enter") != std::string::npos,
                mode.mode != chainCFBMAC)
          << mode.name << ": " << result.err;
    }
  }
  // 16 bytes are two whole blocks, so there is nothing to report on standard error.
  const CodecResult whole =
      Codec({"encrypt", "--mode", "cbcmac", "--password-file", password}, std::string(16, 'm'));
  EXPECT_EQ(whole.err, "");
}

TEST_F(CryptCommand, AnyPasswordBytesKeyTheCipherButNone) {
  const std::string input = "some bytes";
  // A CR LF ending is dropped whole. Were only the LF removed, the key would be "pw\r" and the
  // output would differ.
  const CodecResult crlf =
      Codec({"encrypt", "--mode", "cts", "--password-file", File("c", "pw\r\n")}, input);
  EXPECT_EQ(crlf.out, Expected(chainCTS, "pw", input));
  // No key from an empty password, which anyone could try first.
  for (const std::string verb : {"encrypt", "decrypt"}) {
    for (const std::string bytes : {"", "\n", "\r\n"}) {
      const CodecResult empty =
          Codec({verb, "--mode", "cbc", "--password-file", File("e", bytes)}, input);
      // Status 1 and not 2: the command line is in order, but all three files come down to an
      // empty password.
      EXPECT_EQ(empty.status, 1);
      EXPECT_EQ(empty.out, "");
      EXPECT_EQ(empty.err, "ssaver-codec: Cannot " + verb + " with an empty password\n");
    }
  }
}

// The password file as a shell user gives it: a pipe from process
// substitution, read to its end.
TEST_F(CryptCommand, PasswordFileMayBeAPipe) {
  const std::string input = "a message of some length";
  // Process substitution and the here-string need bash, not a plain sh. The arguments after the
  // script become $0, the tool, and $1, the message.
  const CodecResult result =
      Run("/bin/bash",
          {"-c", "\"$0\" encrypt --mode cbc --password-file <(printf 'secret\\n') <<<\"$1\"",
           CodecPath(), input});
  EXPECT_EQ(result.status, 0) << result.err;
  // The here-string adds a newline to the message, so the reference input needs one too.
  EXPECT_EQ(result.out, Expected(chainCBC, "secret", input + "\n"));
}

TEST_F(CryptCommand, WrongCommandLines) {
  // In order: no mode, no password file, an unknown mode, a vector of 4 digits instead of 16, one
  // of the right length with digits that are not hex, and an operand that encrypt does not take.
  const std::vector<std::vector<std::string>> usage = {
      {"encrypt", "--password-file", password},
      {"encrypt", "--mode", "cts"},
      {"decrypt", "--mode", "xts", "--password-file", password},
      {"encrypt", "--mode", "cts", "--password-file", password, "--iv", "0011"},
      {"encrypt", "--mode", "cts", "--password-file", password, "--iv", "00112233445566zz"},
      {"encrypt", "--mode", "cts", "--password-file", password, "file"},
  };
  for (const auto& args : usage) {
    const CodecResult result = Codec(args, "x");
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_EQ(result.out, "");
  }
  const std::string missing = (dir / "missing").string();
  // The same command form as a valid call, so only opening the file can fail, and the status is 1.
  const CodecResult result = Codec({"encrypt", "--mode", "cts", "--password-file", missing}, "x");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "ssaver-codec: Cannot open file " + missing + ": No such file or directory\n");
}

TEST_F(CryptCommand, HelpWarnsOfTheFixedKeyStream) {
  const CodecResult result = Codec({"encrypt", "--help"});
  EXPECT_EQ(result.status, 0);
  std::string words;  // the help with its line breaks and indents folded
  // Each run of blanks becomes one space and leading ones are dropped, so "gives\n    the" reads
  // "gives the" and the search below does not depend on where the help wraps.
  for (char c : result.out) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank) {
      words += c;
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  EXPECT_NE(words.find("the same password without --iv always gives the same key stream"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace ssaver::testing
