// ssaver-codec as a user runs it, checked against the system's own coders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "platform/Version.h"
#include "tests/tools/codec/CodecRun.h"

namespace {

namespace fs = std::filesystem;
using Result = ssaver::testing::CodecResult;

class CodecTool : public ssaver::testing::CodecRunTest {
 protected:
  // Standard output of a reference coder, which must succeed.
  std::string Reference(const std::string& program, std::vector<std::string> args,
                        const std::string& input) {
    const Result result = Run(program, std::move(args), input);
    EXPECT_EQ(result.status, 0) << program << ": " << result.err;
    return result.out;
  }

  // Random inputs around the group and line boundaries.
  static std::vector<std::string> RandomInputs() {
    std::mt19937 random(20240601);
    std::vector<std::string> inputs;
    // Every remainder modulo 3, one and two UU lines, several stream blocks.
    for (std::size_t length : {0, 1, 2, 45, 46, 91, 4097, 65537}) {
      std::string data(length, '\0');
      for (char& c : data) c = static_cast<char>(random());
      inputs.push_back(std::move(data));
    }
    return inputs;
  }
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The line bodies of uuencode's output: no header, no end lines, no line breaks.
std::string UuencodeBodies(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(output.substr(start, end - start));
  }
  // "begin ...", the body lines, "`" and "end".
  EXPECT_GE(lines.size(), 3u);
  std::string bodies;
  for (std::size_t i = 1; i + 2 < lines.size(); ++i) bodies += lines[i];
  return bodies;
}

TEST_F(CodecTool, AgreesWithBase64) {
  for (const std::string& data : RandomInputs()) {
    SCOPED_TRACE(data.size());
    const std::string expected = Reference("base64", {"-w0"}, data);
    const Result encoded = Codec({"convert", "--from", "1", "--to", "4196"}, data);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_EQ(encoded.out, expected);
    // Decoding takes base64's wrapped lines as they are.
    const Result decoded =
        Codec({"convert", "--from", "4196", "--to", "1"}, Reference("base64", {}, data));
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, data);
  }
}

TEST_F(CodecTool, AgreesWithBasencBase16) {
  for (const std::string& data : RandomInputs()) {
    SCOPED_TRACE(data.size());
    const std::string expected = Reference("basenc", {"--base16", "-w0"}, data);
    EXPECT_EQ(Codec({"convert", "--from", "1", "--to", "16"}, data).out, expected);
    EXPECT_EQ(Codec({"convert", "--from", "1", "--to", "1016"}, data).out, Lower(expected));
    EXPECT_EQ(Codec({"convert", "--from", "16", "--to", "1"}, expected).out, data);
  }
}

TEST_F(CodecTool, AgreesWithUuencodeLineBodies) {
  for (const std::string& data : RandomInputs()) {
    SCOPED_TRACE(data.size());
    const std::string bodies = UuencodeBodies(Reference("uuencode", {"data"}, data));
    EXPECT_EQ(Codec({"convert", "--from", "1", "--to", "21845"}, data).out, bodies);
    EXPECT_EQ(Codec({"convert", "--from", "21845", "--to", "1"}, bodies).out, data);
  }
}

TEST_F(CodecTool, ConvertsBetweenAnyTwoFormats) {
  struct Case {
    std::vector<std::string> args;
    std::string input, output;
  };
  const std::vector<Case> cases = {
      {{"--from", "-1", "--to", "16"}, "QUJD", "414243"},
      {{"--from=4196", "--to=1016"}, "QUJD\r\n", "414243"},
      {{"--to", "22616", "--from", "21845"}, "#0V%T", "1Eq3o"},
      {{"--from", "16", "--to", "0"}, "41", ""},
      {{"--from", "1", "--to", "1"}, std::string("a\0\nb", 4), std::string("a\0\nb", 4)},
      {{"--from", "0", "--to", "16"}, "ignored", ""},
      // As the help says: a lone last hex digit is dropped, and a pad counts
      // wherever it stands.
      {{"--from", "16", "--to", "1"}, "abc", "\xAB"},
      {{"--from", "4196", "--to", "1"}, "YQ==YQ==", std::string("a\0", 2)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "convert");
    const Result result = Codec(args, c.input);
    EXPECT_EQ(result.status, 0) << c.input << ": " << result.err;
    EXPECT_EQ(result.out, c.output) << c.input;
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CodecTool, FailuresAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string firstLine;  // of standard error
  };
  const std::vector<Case> cases = {
      {{"convert", "--from", "2", "--to", "1"},
       "abc",
       1,
       "ssaver-codec: String Format \"2\" not exists."},
      // Both numbers are checked before the input, which may be empty.
      {{"convert", "--from", "2", "--to", "1"},
       "",
       1,
       "ssaver-codec: String Format \"2\" not exists."},
      {{"convert", "--from", "1", "--to", "99"},
       "",
       1,
       "ssaver-codec: String Format \"99\" not exists."},
      {{"convert", "--from", "16", "--to", "1"},
       "0G",
       1,
       "ssaver-codec: Input is not an valid Hexadecimal Format."},
      {{"convert", "--from", "21845", "--to", "1"},
       "#0V%T\n",
       1,
       "ssaver-codec: Input is not an valid UU Coding Format."},
      {{}, "", 2, "ssaver-codec: missing command"},
      {{"frobnicate"}, "", 2, "ssaver-codec: unknown command 'frobnicate'"},
      {{"--verbose"}, "", 2, "ssaver-codec: unknown option '--verbose'"},
      {{"convert", "--to", "1"}, "", 2, "ssaver-codec: missing option '--from'"},
      {{"convert", "--from", "1"}, "", 2, "ssaver-codec: missing option '--to'"},
      {{"convert", "--from", "x1", "--to", "1"},
       "",
       2,
       "ssaver-codec: invalid number 'x1' for '--from'"},
      {{"convert", "--from", "99999999999", "--to", "1"},
       "",
       2,
       "ssaver-codec: invalid number '99999999999' for '--from'"},
      {{"convert", "--to", "1", "--from"}, "", 2, "ssaver-codec: option '--from' needs a value"},
      {{"convert", "--from", "1", "--from", "1", "--to", "1"},
       "",
       2,
       "ssaver-codec: option '--from' given more than once"},
      {{"convert", "--from", "1", "--to", "1", "file"},
       "",
       2,
       "ssaver-codec: convert reads standard input and takes no file names"},
      {{"convert", "--mode", "cbc"}, "", 2, "ssaver-codec: unknown option '--mode'"},
  };
  for (const Case& c : cases) {
    const Result result = Codec(c.args, c.input);
    const std::string firstLine = result.err.substr(0, result.err.find('\n'));
    EXPECT_EQ(result.status, c.status) << firstLine;
    EXPECT_EQ(firstLine, c.firstLine);
    EXPECT_EQ(result.out, "");
  }
}

// convert reads standard input twice: a file in place, a pipe from a copy in
// $TMPDIR. Either way a text that fails as a whole writes nothing, also when
// the failure is met only pieces after the start.
TEST_F(CodecTool, ConvertRefusesInvalidTextBeforeWritingFromFilesAndPipes) {
  struct Case {
    std::string from, input, message;
  };
  std::string longHex;
  for (int i = 0; i < (1 << 20); ++i) longHex += "41";
  const std::vector<Case> cases = {
      {"16", longHex + "G", "ssaver-codec: Input is not an valid Hexadecimal Format."},
      {"4196", std::string(3 << 20, 'Q') + ".",
       "ssaver-codec: Input is not an valid MIME Base 64 Format."},
      // Passes the line test; the decoder meets Z as the second line's length.
      {"21845", "!AB!CZ", "ssaver-codec: Input is not an valid UU Coding Format."},
  };
  for (const Case& c : cases) {
    const std::string in = File("in", c.input);
    for (const Result& result :
         {Codec({"convert", "--from", c.from, "--to", "1"}, c.input),
          Run("/bin/sh", {"-c", "cat \"$1\" | \"$0\" convert --from \"$2\" --to 1", CodecPath(), in,
                          c.from})}) {
      EXPECT_EQ(result.status, 1) << c.from;
      EXPECT_EQ(result.err, c.message + "\n");
      EXPECT_EQ(result.out, "") << c.from;
    }
  }
}

TEST_F(CodecTool, ConvertOfAPipeMatchesThatOfAFile) {
  std::mt19937 random(7);
  // Several pieces of the input and of the text.
  std::string data(600 << 10, '\0');
  for (char& c : data) c = static_cast<char>(random());
  const std::string in = File("in", data);
  for (const char* to : {"16", "4196", "21845"}) {
    const Result fromFile = Codec({"convert", "--from", "1", "--to", to}, data);
    const Result fromPipe = Run(
        "/bin/sh", {"-c", "cat \"$1\" | \"$0\" convert --from 1 --to \"$2\"", CodecPath(), in, to});
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_TRUE(fromPipe.out == fromFile.out) << to;
    const std::string text = File("text", fromPipe.out);
    const Result back = Run("/bin/sh", {"-c", "cat \"$1\" | \"$0\" convert --from \"$2\" --to 1",
                                        CodecPath(), text, to});
    EXPECT_TRUE(back.out == data) << to;
  }
  // A file is read from where standard input stands, not from its start.
  const std::string shared = File("shared", "first line\nQUJD");
  const Result rest =
      Run("/bin/sh", {"-c", "{ read -r line; exec \"$0\" convert --from 4196 --to 16; } < \"$1\"",
                      CodecPath(), shared});
  EXPECT_EQ(rest.out, "414243") << rest.err;
}

// The copy of a pipe needs room in $TMPDIR: when there is none, one line says
// why, and nothing is written.
TEST_F(CodecTool, ConvertWithoutRoomForTheCopyOfAPipe) {
  const std::string in = File("in", std::string(1 << 20, 'a'));
  const std::string convert = "\"$0\" convert --from 1 --to 16";
  const Result missing =
      Run("/bin/sh", {"-c", "cat \"$1\" | TMPDIR=/nonexistent " + convert, CodecPath(), in});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(
      missing.err,
      "ssaver-codec: Cannot create a temporary file in /nonexistent: No such file or directory\n");
  EXPECT_EQ(missing.out, "");
  // A file limit stands in for a full disk; a file as input needs no copy.
  const std::string limited = "trap '' XFSZ; ulimit -f 64; ";
  const Result full = Run("/bin/sh", {"-c", limited + "cat \"$1\" | TMPDIR=\"$2\" " + convert,
                                      CodecPath(), in, dir.string()});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "ssaver-codec: Cannot write standard input to the temporary file in " +
                          dir.string() + ": File too large\n");
  EXPECT_EQ(full.out, "");
  const Result file = Run(
      "/bin/sh", {"-c", "TMPDIR=/nonexistent " + convert + " < \"$1\" | wc -c", CodecPath(), in});
  EXPECT_EQ(file.out, std::to_string(2 << 20) + "\n") << file.err;
}

TEST_F(CodecTool, Help) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
    const Result result = Codec(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Usage: ssaver-codec COMMAND"), std::string::npos);
    EXPECT_NE(result.out.find("convert"), std::string::npos);
    EXPECT_NE(result.out.find("22616"), std::string::npos);
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"convert", "--help"},
                                               {"convert", "--from", "1", "-h"},
                                               {"help", "convert"}}) {
    const Result result = Codec(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Usage: ssaver-codec convert --from N --to M"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

// The version is the project's, as CMake sets it.
TEST_F(CodecTool, Version) {
  const Result result = Codec({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string("ssaver-codec ") + ssaver::kSsaverVersion + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_NE(Codec({"--help"}).out.find("ssaver-codec --version"), std::string::npos);
}

}  // namespace
