/*
 * Exercises the registry of string formats, the built-in text codings and conversion in pieces.
 * Input is decoded from one numbered format to bytes, then encoded from bytes to another, so most
 * tests pair a number with literal text on both sides. The registry is shared by the whole
 * process: the fixture that replaces a kind puts the old one back, while a kind appended under a
 * new number stays. The last test takes whole-text conversion as its reference and expects the
 * same result, or the same failure message, for each piece size tried.
 */
#include "protection/StringFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Failures.h"

namespace ssaver {
namespace {

using namespace std::string_literals;
using testing::MessageOf;

std::string Convert(std::int32_t from, std::int32_t to, const std::string& text) {
  return ConvertToFormat(ConvertFromFormat(text, from), to);
}

// ---- Registry --------------------------------------------------------------

TEST(StringFormatRegistry, BuiltInKinds) {
  struct Case {
    TStringFormatClass kind;
    std::int32_t number;
    const char* name;
  };
  const Case cases[] = {
      {&TStringFormat, 1, "copy Input to Output"},
      {&TStringFormat_HEX, 16, "Hexadecimal"},
      {&TStringFormat_HEXL, 1016, "Hexadecimal lowercase"},
      {&TStringFormat_MIME64, 4196, "MIME Base 64"},
      {&TStringFormat_UU, 21845, "UU Coding"},
      {&TStringFormat_XX, 22616, "XX Coding"},
  };
  const auto registered = RegisteredStringFormats();
  // More kinds than these are accepted, because the registration test leaves one appended. The
  // assertion has to stop the test here, as the loop below indexes the registry by position.
  ASSERT_GE(registered.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registered[i], c.kind);
    EXPECT_EQ(FindStringFormat(c.number), c.kind);
    EXPECT_EQ(c.kind->FormatNumber(), c.number);
    EXPECT_EQ(c.kind->DisplayName(), c.name);
  }
  EXPECT_TRUE(TStringFormat_XX.InheritsFrom(&TStringFormat));
  EXPECT_FALSE(TStringFormat_XX.InheritsFrom(&TStringFormat_HEX));
  EXPECT_TRUE(TStringFormat.Alphabet().empty());
}

TEST(StringFormatRegistry, DefaultAndMissingNumbers) {
  // Number -1 stands for the default kind; other numbers without a kind give a null pointer here
  // and an exception from the conversions.
  EXPECT_EQ(FindStringFormat(-1), &TStringFormat_MIME64);
  EXPECT_EQ(FindStringFormat(2), nullptr);
  EXPECT_EQ(MessageOf([] { ConvertToFormat("abc"s, 2); }), "String Format \"2\" not exists.");
  EXPECT_EQ(MessageOf([] { ConvertFromFormat("abc"s, -7); }), "String Format \"-7\" not exists.");
}

TEST(StringFormatRegistry, NothingToConvertIsNoFailure) {
  // Empty input gives an empty result even for number 2, which has no registered kind.
  EXPECT_EQ(ConvertToFormat(""s, 2), "");
  EXPECT_EQ(ConvertFromFormat(""s, 16), "");
  // Number 0 gives an empty result for any of these inputs, in both directions and without
  // checking the characters.
  EXPECT_EQ(ConvertToFormat("abc"s, 0), "");
  EXPECT_EQ(ConvertFromFormat("G.G"s, 0), "");
  EXPECT_EQ(ConvertToFormat(nullptr, 5, 16), "");
  EXPECT_EQ(ConvertFromFormat(nullptr, 5, 16), "");
  EXPECT_EQ(ConvertToFormat("abc", 0, 16), "");
}

TEST(StringFormatRegistry, NegativeSizeStopsAtTheFirstZeroByte) {
  const char data[] = "AB\0CD";
  // A size of -1 measures the data up to its first zero byte and so yields only "AB"; with the
  // size given as 5, the zero byte is coded as 00 and CD follows.
  EXPECT_EQ(ConvertToFormat(data, -1, 16), "4142");
  EXPECT_EQ(ConvertToFormat(data, 5, 16), "4142004344");
  // The literal is split because \043 would be read as one octal escape, the character '#',
  // instead of a zero byte followed by "43".
  EXPECT_EQ(ConvertFromFormat("4142\0"
                              "43",
                              -1, 16),
            "AB");
  // The copy operations take the size as given.
  EXPECT_EQ(TStringFormat.TextToBytes(data, -1), "");
  EXPECT_EQ(TStringFormat_HEX.BytesToText(data, -1), "4142");
}

// A kind of our own, for the registry and the class-level rules.
std::string ReversedText(TStringFormatClass, const char* data, std::int64_t size) {
  const std::string text(data, static_cast<std::size_t>(size));
  return std::string(text.rbegin(), text.rend());
}

// Hexadecimal's number, reversing instead of coding; the rest from its parent.
const TStringFormatKind reversedHex{"TStringFormat_Reversed",
                                    &TStringFormat_HEX,
                                    16,
                                    ReversedText,
                                    ReversedText,
                                    nullptr,
                                    nullptr,
                                    nullptr};

// Puts the registry back as the other tests expect it.
class StringFormatRegistration : public ::testing::Test {
 protected:
  // Adding a kind whose number is already taken replaces the holder, so adding TStringFormat_HEX
  // takes number 16 back from reversedHex. Without this, later tests in the process would get
  // reversed text for 16.
  void TearDown() override {
    const TStringFormatClass restore[] = {&TStringFormat_HEX};
    AddStringFormats(restore);
  }
};

TEST_F(StringFormatRegistration, ReplacesInPlaceOrAppends) {
  // Static, because the registry holds pointers and this kind stays registered after the test has
  // returned.
  static const TStringFormatKind plain{"TPlain", &TStringFormat, 777,     nullptr,
                                       nullptr,  nullptr,        nullptr, nullptr};
  static const TStringFormatKind unnumbered{
      "TStringFormat_Never", &TStringFormat, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

  // Copied into a vector before the change, so that the comparison does not look at the registry
  // after it was altered.
  const std::vector<TStringFormatClass> before(RegisteredStringFormats().begin(),
                                               RegisteredStringFormats().end());
  // The null entry and the kind numbered -1 must be passed over without disturbing the two around
  // them.
  const TStringFormatClass added[] = {nullptr, &reversedHex, &unnumbered, &plain};
  AddStringFormats(added);
  const std::vector<TStringFormatClass> after(RegisteredStringFormats().begin(),
                                              RegisteredStringFormats().end());

  std::vector<TStringFormatClass> expected = before;
  // Index 1 is the position of TStringFormat_HEX, whose number 16 reversedHex shares. Number 777
  // is new, so that kind goes to the end.
  expected[1] = &reversedHex;
  expected.push_back(&plain);
  EXPECT_EQ(after, expected);
  EXPECT_EQ(Convert(1, 16, "abc"), "cba");
  // Operations a kind leaves out come from its parent, with its own table.
  EXPECT_EQ(reversedHex.DisplayName(), "Hexadecimal");
  EXPECT_EQ(reversedHex.Alphabet(), TStringFormat_HEX.Alphabet());
  // Without a name of its own, a kind shows its class name less the prefix "TStringFormat_":
  // TStringFormat_Never becomes "Never", while TPlain has no prefix to lose.
  EXPECT_EQ(plain.DisplayName(), "TPlain");
  EXPECT_EQ(unnumbered.DisplayName(), "Never");
  EXPECT_EQ(Convert(777, 777, "x\0y"s), "x\0y"s);
}

// ---- Hexadecimal -----------------------------------------------------------

TEST(HexFormat, Encoding) {
  EXPECT_EQ(ConvertToFormat("\x01\xAB\xFF"s, 16), "01ABFF");
  EXPECT_EQ(ConvertToFormat("\x01\xAB\xFF"s, 1016), "01abff");
}

TEST(HexFormat, DecodingRules) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // The first x drops everything before it, so "12X34" gives only 34. A later x is skipped like a
  // separator: "0x1F 0x2E" leaves the digits 1F02E, which pair up as 1F and 02, and the odd last
  // digit E is dropped. The same rule turns "1F2" into 1F and "F" into nothing.
  const Case cases[] = {
      {"01abFF", "\x01\xAB\xFF"s},
      {"01 AB FF", "\x01\xAB\xFF"s},
      {"01:ab:ff", "\x01\xAB\xFF"s},
      {"0x01ABFF", "\x01\xAB\xFF"s},
      {"$01ABFF", "\x01\xAB\xFF"s},
      {"1F2", "\x1F"s},
      {"0x1F 0x2E", "\x1F\x02"s},
      {"7Ah 7BH", "\x7A\x7B"s},
      {"12X34", "\x34"s},
      {"(01)[ab]{cd},;-_/\\*+\"'\t\r\n", "\x01\xAB\xCD"s},
      {"x", ""},
      {"F", ""},
  };
  // Both numbers decode either letter case; they differ only in the case they write.
  for (std::int32_t number : {16, 1016}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(ConvertFromFormat(c.text, number), c.bytes);
    }
  }
}

TEST(HexFormat, CharactersOutsideTheTableAreRefused) {
  // The message carries the display name of the kind, so the lowercase format reports its own name
  // below.
  EXPECT_EQ(MessageOf([] { ConvertFromFormat("01G2"s, 16); }),
            "Input is not an valid Hexadecimal Format.");
  EXPECT_EQ(MessageOf([] { ConvertFromFormat("01.02"s, 16); }),
            "Input is not an valid Hexadecimal Format.");
  EXPECT_EQ(MessageOf([] { ConvertFromFormat("01=02"s, 1016); }),
            "Input is not an valid Hexadecimal lowercase Format.");
}

// ---- MIME Base 64 ----------------------------------------------------------

TEST(Base64Format, Decoding) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // Each pad takes one byte off the end of the whole result, wherever it stands. "QQ==QUJD"
  // decodes to 41 00 00 41 42 43, and its two pads remove the last two bytes, leaving 41 00 00 41.
  // Likewise "QUJD=" is ABC less one byte, and text of pads alone ends up empty rather than
  // failing.
  const Case cases[] = {
      {"QQ==", "A"},
      {"QQ", "A"},
      {"QQ=", "A"},
      {"QUJD", "ABC"},
      {"QUJD=", "AB"},
      {"QQ==QUJD", "A\0\0A"s},
      {"QUJD\r\nREVG\r\n", "ABCDEF"},
      {"QUJ D\tRE-VG", "ABCDEF"},
      {"====", ""},
      {"=", ""},
      {"$ ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConvertFromFormat(c.text, 4196), c.bytes);
  }
  EXPECT_EQ(MessageOf([] { ConvertFromFormat("QQ.="s, 4196); }),
            "Input is not an valid MIME Base 64 Format.");
}

TEST(Base64Format, EncodingIsOneLine) {
  EXPECT_EQ(ConvertToFormat("A"s, 4196), "QQ==");
  EXPECT_EQ(ConvertToFormat("AB"s, 4196), "QUI=");
  EXPECT_EQ(ConvertToFormat("ABC"s, 4196), "QUJD");
  // 100 bytes make 34 groups of three, the last one padded, and 34 * 4 is 136: no room is left for
  // line breaks.
  EXPECT_EQ(ConvertToFormat(std::string(100, '\xFF'), 4196).size(), 136u);
}

// ---- UU and XX -------------------------------------------------------------

TEST(UUFormat, Encoding) {
  // The bytes 43 61 74 split into the six-bit values 16, 54, 5 and 52, preceded by the length 3.
  // UU adds 32 to each, giving "#0V%T"; XX looks the same values up in its own table.
  EXPECT_EQ(ConvertToFormat("Cat"s, 21845), "#0V%T");
  EXPECT_EQ(ConvertToFormat("Cat"s, 22616), "1Eq3o");
  const std::string text = ConvertToFormat(std::string(46, 'a'), 21845);
  // A full line holds 45 bytes as a length character and 60 coded ones, 61 in all. The 46th byte
  // needs a line of 1 + 4 characters, which follows directly without a line break.
  ASSERT_EQ(text.size(), 61u + 5u);
  EXPECT_EQ(text[0], 'M');
  EXPECT_EQ(text[61], '!');
  // The value zero is written as a backquote, not as the space that adding 32 would give.
  EXPECT_EQ(ConvertToFormat("\0\0\0"s, 21845), "#````");
}

TEST(UUFormat, Decoding) {
  EXPECT_EQ(ConvertFromFormat("#0V%T"s, 21845), "Cat");
  EXPECT_EQ(ConvertFromFormat("1Eq3o"s, 22616), "Cat");
  // Separators inside a line are skipped.
  EXPECT_EQ(ConvertFromFormat("#0V %T"s, 21845), "Cat");
  EXPECT_EQ(ConvertFromFormat("1Eq(3o"s, 22616), "Cat");
}

TEST(UUFormat, BadLinesAreRefused) {
  struct Case {
    std::int32_t number;
    std::string text;
    const char* message;
  };
  // A separator is refused where a length character is due, which is why the line feed between two
  // lines and the trailing "\r\n" fail. 'N' promises 46 bytes, one above the limit of 45; its 64
  // characters are exactly what 46 bytes need, so only the length is at fault. The other rows are
  // a line cut short and characters outside the table.
  const Case cases[] = {
      {21845, "#0V%T\n#0V%T", "Input is not an valid UU Coding Format."},
      {21845, "#0V%", "Input is not an valid UU Coding Format."},
      {21845, "N" + std::string(64, '!'), "Input is not an valid UU Coding Format."},
      {21845, "#0v%T", "Input is not an valid UU Coding Format."},
      {22616, "1Eq3o\r\n", "Input is not an valid XX Coding Format."},
      {22616, "1Eq.3o", "Input is not an valid XX Coding Format."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ConvertFromFormat(c.text, c.number);
      // Reached only when no exception was thrown; without it, accepted input would pass the test
      // unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const EStringFormat& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The decoder's own check of a length character, met without the input test.
  EXPECT_THROW(TStringFormat_UU.TextToBytes("#0V%T #0V%T", 11), EStringFormat);
}

TEST(UUFormat, LengthPromisingMoreThanTheTextGivesBoundedZeros) {
  // Each length character yields at most 45 bytes, zeros where the text ran out.
  EXPECT_EQ(TStringFormat_UU.TextToBytes("M", 1), std::string(45, '\0'));
  // A group cut short is decoded from the characters it found: 16 * 64 + 54.
  EXPECT_EQ(TStringFormat_UU.TextToBytes("#0V", 3), "\x00\x04\x36"s);
  const std::string hostile(10000, 'M');
  // A loose upper bound that counts all 10000 characters as length characters of 45 bytes each.
  EXPECT_LE(TStringFormat_UU.TextToBytes(hostile.data(), 10000).size(), 45u * 10000u);
}

// ---- Round trips -----------------------------------------------------------

TEST(StringFormatRoundTrip, EveryFormatOverManyLengths) {
  // The fixed seed makes a failing length come back with the same data on the next run.
  std::mt19937 random(12345);
  for (std::int32_t number : {1, 16, 1016, 4196, 21845, 22616, -1}) {
    // Lengths up to 200 cover the remainders of a three-byte group and go past four full UU lines,
    // 4 * 45 = 180.
    for (std::size_t length = 0; length <= 200; ++length) {
      std::string data(length, '\0');
      for (char& c : data) c = static_cast<char>(random());
      const std::string text = ConvertToFormat(data, number);
      ASSERT_EQ(ConvertFromFormat(text, number), data) << number << " length " << length;
    }
  }
}

// ---- Piece-wise conversion ------------------------------------------------

// The result or the failure of a conversion, as one text.
std::string Outcome(const std::function<std::string()>& convert) {
  try {
    return "ok " + convert();
  } catch (const EStringFormat& e) {
    return std::string("fails ") + e.what();
  }
}

// The conversion of text given in pieces of size bytes, both passes.
std::string InPieces(std::int32_t from, std::int32_t to, std::string_view text, std::size_t size) {
  TStringConversion conversion(from, to);
  for (std::size_t i = 0; i < text.size(); i += size) conversion.Check(text.substr(i, size));
  conversion.EndCheck();
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += size) {
    conversion.Convert(text.substr(i, size), out);
  }
  conversion.EndConvert(out);
  return out;
}

// A kind of its own is converted whole, with the same results piece-wise.
TEST_F(StringFormatRegistration, PieceWiseConversionOfAKindOfItsOwn) {
  const TStringFormatClass added[] = {&reversedHex};
  AddStringFormats(added);
  // Reversing each piece by itself would give "abc" for pieces of one byte, so "cba" shows that
  // the pieces were gathered first.
  for (const std::size_t size : {1, 2, 3}) EXPECT_EQ(InPieces(1, 16, "abc", size), "cba");
}

TEST(StringFormatPieces, SameResultAsTheWholeTextForEveryPieceSize) {
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  const std::string texts[] = {
      "",
      // Hexadecimal: prefixes late and repeated, a lone last digit, refusals.
      "0x1F 0x2E",
      "12X34",
      "41 42 43 x 44",
      "4142434445$46",
      "1F2",
      "01G2",
      // Base 64: pads inside, pads that take back decoded bytes, pads only.
      "QQ==QUJD",
      "QUJD=",
      "AAAA====AAAA",
      "QUJDQUJD========QUJD",
      "A===A===AAAA",
      "====",
      "QUJ D\tRE-VG\r\n",
      "QQ.=",
      // UU and XX: separators inside lines, a line cut short, a length that
      // only the decoder refuses, a separator where a line starts.
      "#0V%T",
      "#0V %T",
      "1Eq(3o",
      "M",
      "#0V",
      "!AB!CZ",
      "#0V%T\n#0V%T",
      ConvertToFormat(std::string(100, 'a'), 21845),
      ConvertToFormat(everyByte, 22616),
      ConvertToFormat(everyByte, 4196),
      ConvertToFormat(everyByte, 16),
      everyByte,
  };
  const std::int32_t formats[] = {1, 16, 1016, 4196, 21845, 22616};
  for (const std::string& text : texts) {
    for (const std::int32_t from : formats) {
      for (const std::int32_t to : {0, 1, 16, 1016, 4196, 21845, 22616}) {
        // Computed once per pair of formats; the failure text is part of it, so pieces must also
        // fail with the same message.
        const std::string whole =
            Outcome([&] { return ConvertToFormat(ConvertFromFormat(text, from), to); });
        // Pieces of 1 split the text at every boundary; the others meet
        // carried groups and lines at every offset within them.
        for (std::size_t size = 1; size <= std::min<std::size_t>(text.size(), 64); ++size) {
          ASSERT_EQ(Outcome([&] { return InPieces(from, to, text, size); }), whole)
              << "from " << from << " to " << to << ", pieces of " << size << ": " << text;
        }
      }
    }
  }
  EXPECT_EQ(InPieces(0, 16, "G", 1), "");
  // An unknown number is refused by the constructor, before any text is given.
  EXPECT_THROW(TStringConversion(16, 2), EStringFormat);
}

}  // namespace
}  // namespace ssaver
