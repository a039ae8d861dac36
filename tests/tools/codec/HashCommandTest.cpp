// ssaver-codec hash against an independent MD4 (libcrypto's).
#include <openssl/md4.h>

#include <random>

#include "tests/tools/codec/CodecRun.h"

namespace ssaver::testing {
namespace {

// Checks ssaver-codec hash against digests worked out by libcrypto and against the known MD4 of
// "abc". The two Reference functions give the plain and the keyed digest as lower-case hex, which
// the tests join with the path into the exact line expected. A file operand prints digest, two
// spaces and name; standard input without an operand prints the digest alone. Status 1 means that
// a file or password could not be used, 2 that the command line was wrong.
std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    // The bytes must be unsigned: a negative char shifted right would index before the table.
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string ReferenceMD4(const std::string& data) {
  unsigned char digest[MD4_DIGEST_LENGTH];
  MD4(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  // digest is an array here, so sizeof gives its 16 bytes, which become 32 hex digits.
  return Hex(digest, sizeof digest);
}

// The keyed digest: MD4 from starting words xored with the password's digest.
std::string ReferenceKeyedMD4(const std::string& password, const std::string& data) {
  unsigned char key[MD4_DIGEST_LENGTH];
  MD4(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
  MD4_CTX context;
  MD4_Init(&context);
  // Pointers into the context, so the loop below changes the starting words in place. MD4_Init has
  // to come first, as it would overwrite them.
  MD4_LONG* words[] = {&context.A, &context.B, &context.C, &context.D};
  // Each word takes four key bytes, lowest first, as MD4 orders them: 01 02 03 04 make 0x04030201.
  // The casts come before the shifts so that a high byte moved up by 24 stays unsigned.
  for (int i = 0; i < 4; ++i) {
    *words[i] ^= static_cast<MD4_LONG>(key[4 * i]) | static_cast<MD4_LONG>(key[4 * i + 1]) << 8 |
                 static_cast<MD4_LONG>(key[4 * i + 2]) << 16 |
                 static_cast<MD4_LONG>(key[4 * i + 3]) << 24;
  }
  // Data goes in only after the xor, since the first full block already uses the starting words.
  MD4_Update(&context, data.data(), data.size());
  unsigned char digest[MD4_DIGEST_LENGTH];
  MD4_Final(digest, &context);
  return Hex(digest, sizeof digest);
}

using HashCommand = CodecRunTest;

TEST_F(HashCommand, AgreesWithAnIndependentMD4OnFilesOfManySizes) {
  std::mt19937 random(11);
  std::vector<std::string> args = {"hash"};
  std::string expected;
  // MD4 pads with one byte and an 8-byte length to blocks of 64: 55 bytes just fit in one block,
  // 56 need a second. The sizes around 4096 and the two large ones try longer reads.
  for (std::size_t size : {0, 1, 55, 56, 63, 64, 65, 4095, 4096, 4097, 100000, (1 << 20) + 3}) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    const std::string path = File("f" + std::to_string(size), data);
    args.push_back(path);
    expected += ReferenceMD4(data) + "  " + path + "\n";
  }
  // One run over all the files, so the digest must start afresh for each and the lines must keep
  // the order of the operands.
  const CodecResult result = Codec(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "");
}

struct FormatCase {
  std::vector<std::string> args;
  // The whole of standard output, with its newline where the format writes one.
  std::string out;
};

TEST_F(HashCommand, StandardInputInEachFormat) {
  // The same 16 bytes four ways: lower-case hex by default, upper-case for 16, base64 for -1 (A4
  // 48 01 becomes "pEgB"), and raw bytes without a newline for 1.
  const FormatCase cases[] = {
      {{"hash"}, "a448017aaf21d8525fc10ae87aa6729d\n"},
      {{"hash", "--format", "16"}, "A448017AAF21D8525FC10AE87AA6729D\n"},
      {{"hash", "--format", "-1"}, "pEgBeq8h2FJfwQroeqZynQ==\n"},
      {{"hash", "--format", "1"},
       std::string("\xA4\x48\x01\x7A\xAF\x21\xD8\x52\x5F\xC1\x0A\xE8\x7A\xA6\x72\x9D", 16)},
  };
  for (const FormatCase& c : cases) {
    const CodecResult result = Codec(c.args, "abc");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out) << c.args.back();
  }
}

TEST_F(HashCommand, WrongCommandLinesAreUsageErrors) {
  // Both files exist, so the case with format 1 and two operands can fail only for that
  // combination.
  const std::string a = File("a", "1"), b = File("b", "2");
  const std::vector<std::vector<std::string>> cases = {
      {"hash", "--format", "0"}, {"hash", "--format", "1", a, b}, {"hash", "--format", "12"},
      {"hash", "--format", "x"}, {"hash", "--mac-password-file"}, {"hash", "--unknown"},
  };
  for (const auto& args : cases) {
    const CodecResult result = Codec(args);
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_EQ(result.out, "") << args.back();
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(result.err.rfind("ssaver-codec: ", 0), 0u) << result.err;
  }
}

// A file that cannot be read is reported; the others are still hashed.
TEST_F(HashCommand, UnreadableFileFailsAloneWithStatusOne) {
  const std::string good = File("good", "abc");
  const std::string missing = (dir / "missing").string();
  const std::string folder = (dir / "folder").string();
  fs::create_directory(folder);
  // The missing file comes first, so the digest of the good one shows that the run went on after
  // an error.
  const CodecResult result = Codec({"hash", missing, good, folder});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "a448017aaf21d8525fc10ae87aa6729d  " + good + "\n");
  EXPECT_EQ(result.err, "ssaver-codec: Cannot open file " + missing +
                            ": No such file or directory\nssaver-codec: Cannot open file " +
                            folder + ": is a directory\n");
}

// Pipes answer size 0; their bytes are still all hashed.
TEST_F(HashCommand, PipeOperandIsHashedWhole) {
  const CodecResult result =
      Run("/bin/sh", {"-c", "printf abc | \"$0\" hash /dev/stdin", CodecPath()});
  EXPECT_EQ(result.status, 0) << result.err;
  // The operand is printed as a name although it leads to standard input.
  EXPECT_EQ(result.out, "a448017aaf21d8525fc10ae87aa6729d  /dev/stdin\n");
}

TEST_F(HashCommand, NameThatWouldBreakTheLineIsEscaped) {
  const std::string path = File("two\nlines\\", "abc");
  const CodecResult result = Codec({"hash", path});
  EXPECT_EQ(result.status, 0) << result.err;
  // The leading backslash marks a line with an escaped name: the newline is written as backslash
  // and n, the backslash is doubled, and the file still takes one line.
  EXPECT_EQ(result.out,
            "\\a448017aaf21d8525fc10ae87aa6729d  " + (dir / "two\\nlines\\\\").string() + "\n");
}

TEST_F(HashCommand, MacPasswordKeysTheDigest) {
  const std::string data = "message digest";
  const std::string file = File("data", data);
  const std::string password = File("pw", "secret\n");
  CodecResult result = Codec({"hash", "--mac-password-file", password, file});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, ReferenceKeyedMD4("secret", data) + "  " + file + "\n");
  // Keeps the check above meaningful: were the two references equal, a tool that ignored the
  // password would pass.
  EXPECT_NE(ReferenceKeyedMD4("secret", data), ReferenceMD4(data));

  // Without an operand the keyed digest, like the plain one, stands alone on its line.
  result = Codec({"hash", "--mac-password-file", password}, data);
  EXPECT_EQ(result.out, ReferenceKeyedMD4("secret", data) + "\n");

  // An empty password would make the MAC plain MD4: refused.
  result = Codec({"hash", "--mac-password-file", File("empty", "\n"), file});
  // The file holds just a newline, and once that is dropped no password is left.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "ssaver-codec: The MAC password is empty\n");

  result = Codec({"hash", "--mac-password-file", (dir / "none").string(), file});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ssaver-codec: Cannot open file " + (dir / "none").string() +
                            ": No such file or directory\n");

  // Read to its end from a pipe, not taken as empty.
  result = Run("/bin/bash", {"-c", "\"$0\" hash --mac-password-file <(printf 'secret\\n') \"$1\"",
                             CodecPath(), file});
  EXPECT_EQ(result.status, 0) << result.err;
  // The same digest as with the password in a regular file.
  EXPECT_EQ(result.out, ReferenceKeyedMD4("secret", data) + "  " + file + "\n");
}

}  // namespace
}  // namespace ssaver::testing
