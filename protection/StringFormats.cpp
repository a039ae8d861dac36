#include "protection/StringFormats.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/Format.h"

namespace ssaver {

namespace {

// ---- Character tables ------------------------------------------------------
// A character's position is its value; positions past the digits hold
// separators, which decoding skips.

constexpr std::string_view kHexUpper =
    "0123456789ABCDEF"
    "X$ abcdefhHx()[]{},;:-_/\\*+\"'\t\n\r";
constexpr std::string_view kHexLower =
    "0123456789abcdef"
    "X$ ABCDEFhHx()[]{},;:-_/\\*+\"'\t\n\r";
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    "= $()[]{},;:-_\\*\"'\t\n\r";
constexpr std::string_view kUU =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    " \t\n\r";
constexpr std::string_view kXX =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    " \"()[]'\t\n\r";

static_assert(kHexUpper.size() == 48 && kHexLower.size() == 48);
static_assert(kBase64.size() == 85 && kUU.size() == 68 && kXX.size() == 74);

// Position of every byte among the first `count` characters of a table; -1
// where it does not occur. The first occurrence wins.
class PositionTable {
 public:
  PositionTable(std::string_view table, std::size_t count) {
    positions_.fill(-1);
    for (std::size_t i = table.size() < count ? table.size() : count; i-- > 0;) {
      positions_[static_cast<unsigned char>(table[i])] = static_cast<int>(i);
    }
  }
  int operator[](char c) const { return positions_[static_cast<unsigned char>(c)]; }

 private:
  std::array<int, 256> positions_;
};

// The length of a text given with a size: negative means "up to the first zero byte".
std::size_t TextLength(const char* text, std::int64_t size) {
  if (text == nullptr) return 0;
  if (size < 0) return std::strlen(text);
  return static_cast<std::size_t>(size);
}

std::string InvalidInput(TStringFormatClass kind) {
  return FormatText(kStringFormatInvalidInput, kind->DisplayName().c_str());
}

// ---- Copy ------------------------------------------------------------------

std::string CopyBytes(TStringFormatClass, const char* data, std::int64_t size) {
  if (data == nullptr || size <= 0) return {};
  return std::string(data, static_cast<std::size_t>(size));
}

std::string CopyDisplayName(TStringFormatClass kind) {
  if (kind == &TStringFormat) return "copy Input to Output";
  const char* name = kind->ClassName();
  const char* underscore = std::strchr(name, '_');
  return underscore != nullptr ? std::string(underscore + 1) : std::string(name);
}

bool AcceptAll(TStringFormatClass, const char*, std::int64_t, bool) {
  return true;
}

// ---- Hexadecimal -----------------------------------------------------------

std::string HexBytesToText(TStringFormatClass kind, const char* data, std::int64_t size) {
  const std::size_t n = TextLength(data, size);
  const std::string_view table = kind->Alphabet();
  std::string text(n * 2, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    text[2 * i] = table[byte >> 4];
    text[2 * i + 1] = table[byte & 0x0F];
  }
  return text;
}

std::string HexTextToBytes(TStringFormatClass kind, const char* text, std::int64_t size) {
  const std::size_t n = TextLength(text, size);
  const std::string_view table = kind->Alphabet();
  // The 16 digits, X and the dollar sign, in either letter case.
  std::array<int, 256> value;
  value.fill(-1);
  for (int i = 17; i >= 0; --i) {
    const auto c = static_cast<unsigned char>(table[static_cast<std::size_t>(i)]);
    value[c] = i;
    if (c >= 'a' && c <= 'z') value[c - 'a' + 'A'] = i;
    if (c >= 'A' && c <= 'Z') value[c - 'A' + 'a'] = i;
  }
  std::string bytes(n / 2, '\0');
  std::size_t digits = 0;
  std::size_t out = 0;
  bool prefixSeen = false;
  for (std::size_t i = 0; i < n; ++i) {
    const int v = value[static_cast<unsigned char>(text[i])];
    if (v < 0) continue;
    if (v >= 16) {
      // Only the first prefix restarts the output (the 0 of "0x" is dropped).
      if (!prefixSeen) {
        prefixSeen = true;
        digits = 0;
        out = 0;
      }
      continue;
    }
    if (digits % 2 == 0) {
      bytes[out] = static_cast<char>(v << 4);
    } else {
      bytes[out] = static_cast<char>(static_cast<unsigned char>(bytes[out]) + v);
      ++out;
    }
    ++digits;
  }
  bytes.resize(out);
  return bytes;
}

// Every character must occur somewhere in the kind's whole table.
bool TableAcceptsInput(TStringFormatClass kind, const char* data, std::int64_t size, bool asText) {
  if (!asText || data == nullptr || size <= 0) return true;
  const std::string_view table = kind->Alphabet();
  const PositionTable positions(table, table.size());
  for (std::int64_t i = 0; i < size; ++i) {
    if (positions[data[i]] < 0) return false;
  }
  return true;
}

// ---- MIME Base 64 ----------------------------------------------------------

std::string Base64BytesToText(TStringFormatClass kind, const char* data, std::int64_t size) {
  const std::size_t n = TextLength(data, size);
  const std::string_view table = kind->Alphabet();
  const char pad = table[64];
  std::string text;
  text.reserve((n + 2) / 3 * 4);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    text += table[(v >> 18) & 63];
    text += table[(v >> 12) & 63];
    text += table[(v >> 6) & 63];
    text += table[v & 63];
  }
  if (n - i == 1) {
    const std::uint32_t v = bytes[i] << 16;
    text += table[(v >> 18) & 63];
    text += table[(v >> 12) & 63];
    text += pad;
    text += pad;
  } else if (n - i == 2) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    text += table[(v >> 18) & 63];
    text += table[(v >> 12) & 63];
    text += table[(v >> 6) & 63];
    text += pad;
  }
  return text;
}

std::string Base64TextToBytes(TStringFormatClass kind, const char* text, std::int64_t size) {
  const std::size_t n = TextLength(text, size);
  const PositionTable positions(kind->Alphabet(), 65);
  // The digits and the pad character; everything else is dropped.
  std::string digits;
  digits.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (positions[text[i]] >= 0) digits += text[i];
  }
  if (digits.empty()) return {};
  while (digits.size() % 4 != 0) digits += kind->Alphabet()[64];

  std::string bytes(digits.size() / 4 * 3, '\0');
  std::int64_t remaining = static_cast<std::int64_t>(bytes.size());
  std::int64_t out = 0;
  for (std::size_t group = 0; group < digits.size(); group += 4) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int p = positions[digits[group + k]];
      if (p == 64) {
        // A pad inside the text counts like a trailing one.
        --remaining;
        value <<= 6;
      } else {
        value = (value << 6) | static_cast<std::uint32_t>(p);
      }
    }
    bytes[static_cast<std::size_t>(out)] = static_cast<char>(value >> 16);
    bytes[static_cast<std::size_t>(out) + 1] = static_cast<char>(value >> 8);
    bytes[static_cast<std::size_t>(out) + 2] = static_cast<char>(value);
    if (remaining > 3) {
      out += 3;
      remaining -= 3;
    } else {
      out += remaining;
      break;
    }
  }
  if (out <= 0) return {};
  bytes.resize(static_cast<std::size_t>(out));
  return bytes;
}

// ---- UU and XX -------------------------------------------------------------

constexpr std::size_t kMaxLineBytes = 45;

std::string UUBytesToText(TStringFormatClass kind, const char* data, std::int64_t size) {
  const std::size_t n = TextLength(data, size);
  const std::string_view table = kind->Alphabet();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::string text;
  text.reserve(n / kMaxLineBytes * 61 + 61);
  for (std::size_t start = 0; start < n;) {
    const std::size_t length = std::min(n - start, kMaxLineBytes);
    text += table[length];
    for (std::size_t i = 0; i < length; i += 3) {
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        v = (v << 8) | (i + k < length ? bytes[start + i + k] : 0u);
      }
      text += table[(v >> 18) & 63];
      text += table[(v >> 12) & 63];
      text += table[(v >> 6) & 63];
      text += table[v & 63];
    }
    start += length;
  }
  return text;
}

std::string UUTextToBytes(TStringFormatClass kind, const char* text, std::int64_t size) {
  const std::size_t n = TextLength(text, size);
  if (n == 0) return {};
  const PositionTable positions(kind->Alphabet(), 64);
  std::string bytes;
  bytes.reserve(n / 4 * 3 + 3);
  std::size_t out = 0;
  std::size_t i = 0;
  do {
    const int length = positions[text[i]];
    if (length < 0 || length > static_cast<int>(kMaxLineBytes)) {
      throw EStringFormat(InvalidInput(kind));
    }
    ++i;
    // A line yields exactly its length in bytes, zeros where the text ran out,
    // so the output never outgrows 45 bytes per length character.
    for (int left = length; left > 0; left -= 3) {
      std::uint32_t value = 0;
      for (int found = 0; found < 4 && i < n; ++i) {
        const int p = positions[text[i]];
        if (p < 0) continue;
        value = (value << 6) | static_cast<std::uint32_t>(p);
        ++found;
      }
      if (bytes.size() < out + 3) bytes.resize(out + 3);
      bytes[out] = static_cast<char>(value >> 16);
      bytes[out + 1] = static_cast<char>(value >> 8);
      bytes[out + 2] = static_cast<char>(value);
      out += static_cast<std::size_t>(left > 3 ? 3 : left);
    }
  } while (i < n);
  bytes.resize(out);
  return bytes;
}

bool UUAcceptsInput(TStringFormatClass kind, const char* data, std::int64_t size, bool asText) {
  if (!asText || data == nullptr || size <= 0) return true;
  const std::string_view table = kind->Alphabet();
  const PositionTable positions(table, table.size());
  std::int64_t expected = 0;
  for (std::int64_t i = 0; i < size; ++i) {
    const int p = positions[data[i]];
    if (p < 0) return false;
    if (expected == 0) {
      if (p > static_cast<int>(kMaxLineBytes)) return false;
      expected = (4 * p + 2) / 3;
    } else if (p < 64) {
      --expected;
    }
  }
  return expected == 0;
}

template <class F>
F Resolve(TStringFormatClass kind, F TStringFormatKind::*operation) {
  for (; kind != nullptr; kind = kind->parent) {
    if (kind->*operation != nullptr) return kind->*operation;
  }
  return nullptr;
}

std::vector<TStringFormatClass>& Registry() {
  static std::vector<TStringFormatClass> registry{
      &TStringFormat,        &TStringFormat_HEX, &TStringFormat_HEXL,
      &TStringFormat_MIME64, &TStringFormat_UU,  &TStringFormat_XX,
  };
  return registry;
}

}  // namespace

// ---- The kinds -------------------------------------------------------------

const TStringFormatKind TStringFormat{
    "TStringFormat", nullptr, 1, CopyBytes, CopyBytes, CopyDisplayName, AcceptAll, nullptr,
};
const TStringFormatKind TStringFormat_HEX{
    "TStringFormat_HEX",
    &TStringFormat,
    16,
    HexTextToBytes,
    HexBytesToText,
    [](TStringFormatClass) -> std::string { return "Hexadecimal"; },
    TableAcceptsInput,
    [](TStringFormatClass) { return kHexUpper; },
};
const TStringFormatKind TStringFormat_HEXL{
    "TStringFormat_HEXL",
    &TStringFormat_HEX,
    1016,
    nullptr,
    nullptr,
    [](TStringFormatClass) -> std::string { return "Hexadecimal lowercase"; },
    nullptr,
    [](TStringFormatClass) { return kHexLower; },
};
const TStringFormatKind TStringFormat_MIME64{
    "TStringFormat_MIME64",
    &TStringFormat_HEX,
    4196,
    Base64TextToBytes,
    Base64BytesToText,
    [](TStringFormatClass) -> std::string { return "MIME Base 64"; },
    nullptr,
    [](TStringFormatClass) { return kBase64; },
};
const TStringFormatKind TStringFormat_UU{
    "TStringFormat_UU",
    &TStringFormat,
    21845,
    UUTextToBytes,
    UUBytesToText,
    [](TStringFormatClass) -> std::string { return "UU Coding"; },
    UUAcceptsInput,
    [](TStringFormatClass) { return kUU; },
};
const TStringFormatKind TStringFormat_XX{
    "TStringFormat_XX",
    &TStringFormat_UU,
    22616,
    nullptr,
    nullptr,
    [](TStringFormatClass) -> std::string { return "XX Coding"; },
    nullptr,
    [](TStringFormatClass) { return kXX; },
};

std::int32_t DefaultFormatNumber = 4196;

// ---- Class-level operations ------------------------------------------------

std::string TStringFormatKind::TextToBytes(const char* text, std::int64_t size) const {
  return Resolve(this, &TStringFormatKind::textToBytes)(this, text, size);
}

std::string TStringFormatKind::BytesToText(const char* data, std::int64_t size) const {
  return Resolve(this, &TStringFormatKind::bytesToText)(this, data, size);
}

std::string TStringFormatKind::DisplayName() const {
  return Resolve(this, &TStringFormatKind::displayName)(this);
}

bool TStringFormatKind::AcceptsInput(const char* data, std::int64_t size, bool asText) const {
  return Resolve(this, &TStringFormatKind::acceptsInput)(this, data, size, asText);
}

std::string_view TStringFormatKind::Alphabet() const {
  const AlphabetFn alphabetOf = Resolve(this, &TStringFormatKind::alphabet);
  return alphabetOf != nullptr ? alphabetOf(this) : std::string_view();
}

bool TStringFormatKind::InheritsFrom(TStringFormatClass ancestor) const noexcept {
  for (TStringFormatClass kind = this; kind != nullptr; kind = kind->parent) {
    if (kind == ancestor) return true;
  }
  return false;
}

// ---- Registry and conversions ----------------------------------------------

void AddStringFormats(std::span<const TStringFormatClass> kinds) {
  std::vector<TStringFormatClass>& registry = Registry();
  for (TStringFormatClass kind : kinds) {
    if (kind == nullptr || kind->FormatNumber() == -1) continue;
    bool replaced = false;
    for (TStringFormatClass& registered : registry) {
      if (registered->FormatNumber() == kind->FormatNumber()) {
        registered = kind;
        replaced = true;
        break;
      }
    }
    if (!replaced) registry.push_back(kind);
  }
}

std::span<const TStringFormatClass> RegisteredStringFormats() {
  return Registry();
}

TStringFormatClass FindStringFormat(std::int32_t number) {
  if (number == -1) number = DefaultFormatNumber;
  for (TStringFormatClass kind : Registry()) {
    if (kind->FormatNumber() == number) return kind;
  }
  return nullptr;
}

namespace {

TStringFormatClass RequireFormat(std::int32_t number) {
  TStringFormatClass kind = FindStringFormat(number);
  if (kind == nullptr) throw EStringFormat(FormatText(kStringFormatNotExists, number));
  return kind;
}

}  // namespace

std::string ConvertToFormat(std::string_view data, std::int32_t number) {
  if (data.empty() || number == 0) return {};
  TStringFormatClass kind = RequireFormat(number);
  const auto size = static_cast<std::int64_t>(data.size());
  if (!kind->AcceptsInput(data.data(), size, false)) {
    throw EStringFormat(FormatText(kStringFormatCannotConvert, kind->DisplayName().c_str()));
  }
  return kind->BytesToText(data.data(), size);
}

std::string ConvertFromFormat(std::string_view text, std::int32_t number) {
  if (text.empty() || number == 0) return {};
  TStringFormatClass kind = RequireFormat(number);
  const auto size = static_cast<std::int64_t>(text.size());
  if (!kind->AcceptsInput(text.data(), size, true)) throw EStringFormat(InvalidInput(kind));
  return kind->TextToBytes(text.data(), size);
}

std::string ConvertToFormat(const void* data, std::int32_t size, std::int32_t number) {
  if (data == nullptr || number == 0) return {};
  const auto* bytes = static_cast<const char*>(data);
  return ConvertToFormat(std::string_view(bytes, TextLength(bytes, size)), number);
}

std::string ConvertFromFormat(const void* text, std::int32_t size, std::int32_t number) {
  if (text == nullptr || number == 0) return {};
  const auto* chars = static_cast<const char*>(text);
  return ConvertFromFormat(std::string_view(chars, TextLength(chars, size)), number);
}

}  // namespace ssaver
