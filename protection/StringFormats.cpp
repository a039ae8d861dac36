#include "protection/StringFormats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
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

// ---- Piece-wise coders -----------------------------------------------------
// Each format's rules live in these; the whole-text operations of the kinds
// run them over the whole text, TStringConversion over pieces.

// Whether a text may be decoded at all (AcceptsInput for a text).
class TextAcceptance {
 public:
  virtual ~TextAcceptance() = default;
  virtual bool Accepts(std::string_view piece) = 0;
  virtual bool AcceptsEnd() { return true; }
};

// Text to bytes over two passes of the same text: Check and EndCheck learn
// what the decoding needs of the whole text and raise what it would raise;
// Decode and EndDecode then append the bytes and raise nothing.
class TextDecoder {
 public:
  virtual ~TextDecoder() = default;
  virtual void Check(std::string_view) {}
  virtual void EndCheck() {}
  virtual void Decode(std::string_view piece, std::string& out) = 0;
  virtual void EndDecode(std::string&) {}
};

// Bytes to text in one pass.
class BytesEncoder {
 public:
  virtual ~BytesEncoder() = default;
  virtual void Encode(std::string_view piece, std::string& out) = 0;
  virtual void EndEncode(std::string&) {}
};

class AcceptEverything final : public TextAcceptance {
 public:
  bool Accepts(std::string_view) override { return true; }
};

class CopyDecoder final : public TextDecoder {
 public:
  void Decode(std::string_view piece, std::string& out) override { out.append(piece); }
};

class CopyEncoder final : public BytesEncoder {
 public:
  void Encode(std::string_view piece, std::string& out) override { out.append(piece); }
};

// Every character must occur somewhere in the kind's whole table.
class TableAcceptance final : public TextAcceptance {
 public:
  explicit TableAcceptance(TStringFormatClass kind)
      : positions_(kind->Alphabet(), kind->Alphabet().size()) {}
  bool Accepts(std::string_view piece) override {
    for (const char c : piece) {
      if (positions_[c] < 0) return false;
    }
    return true;
  }

 private:
  PositionTable positions_;
};

class HexEncoder final : public BytesEncoder {
 public:
  explicit HexEncoder(TStringFormatClass kind) : table_(kind->Alphabet()) {}
  void Encode(std::string_view piece, std::string& out) override {
    for (const char c : piece) {
      const auto byte = static_cast<unsigned char>(c);
      out += table_[byte >> 4];
      out += table_[byte & 0x0F];
    }
  }

 private:
  std::string_view table_;
};

// The 16 digits, X and the dollar sign, in either letter case; every other
// character is skipped. Only the first X or $ counts: it drops every digit
// before it (the 0 of "0x"); a last lone digit is dropped.
class HexDecoder final : public TextDecoder {
 public:
  explicit HexDecoder(TStringFormatClass kind) {
    const std::string_view table = kind->Alphabet();
    value_.fill(-1);
    for (int i = 17; i >= 0; --i) {
      const auto c = static_cast<unsigned char>(table[static_cast<std::size_t>(i)]);
      value_[c] = i;
      if (c >= 'a' && c <= 'z') value_[c - 'a' + 'A'] = i;
      if (c >= 'A' && c <= 'Z') value_[c - 'A' + 'a'] = i;
    }
  }
  void Check(std::string_view piece) override {
    for (std::size_t i = 0; i < piece.size() && !prefixAhead_; ++i) {
      prefixAhead_ = value_[static_cast<unsigned char>(piece[i])] >= 16;
    }
  }
  void Decode(std::string_view piece, std::string& out) override {
    for (const char c : piece) {
      const int v = value_[static_cast<unsigned char>(c)];
      if (v < 0) continue;
      if (v >= 16) {
        prefixAhead_ = false;
        continue;
      }
      if (prefixAhead_) continue;
      if (!half_) {
        high_ = v << 4;
      } else {
        out += static_cast<char>(high_ + v);
      }
      half_ = !half_;
    }
  }

 private:
  std::array<int, 256> value_;
  bool prefixAhead_ = false;  // a prefix comes later in the text
  bool half_ = false;
  int high_ = 0;
};

class Base64Encoder final : public BytesEncoder {
 public:
  explicit Base64Encoder(TStringFormatClass kind) : table_(kind->Alphabet()) {}
  void Encode(std::string_view piece, std::string& out) override {
    std::size_t i = 0;
    while (carried_ > 0 && carried_ < 3 && i < piece.size()) carry_[carried_++] = piece[i++];
    if (carried_ == 3) {
      Group(carry_, 3, out);
      carried_ = 0;
    }
    for (; i + 3 <= piece.size(); i += 3) Group(piece.data() + i, 3, out);
    while (i < piece.size()) carry_[carried_++] = piece[i++];
  }
  void EndEncode(std::string& out) override {
    if (carried_ > 0) Group(carry_, carried_, out);
    carried_ = 0;
  }

 private:
  // count bytes (1 to 3) as four characters, padded.
  void Group(const char* data, std::size_t count, std::string& out) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::uint32_t v = static_cast<std::uint32_t>(bytes[0]) << 16;
    if (count > 1) v |= static_cast<std::uint32_t>(bytes[1]) << 8;
    if (count > 2) v |= bytes[2];
    out += table_[(v >> 18) & 63];
    out += table_[(v >> 12) & 63];
    out += count > 1 ? table_[(v >> 6) & 63] : table_[64];
    out += count > 2 ? table_[v & 63] : table_[64];
  }

  std::string_view table_;
  char carry_[3] = {};
  std::size_t carried_ = 0;
};

// The digits and the pad character count; everything else is dropped. The
// digits are padded to whole groups of four. A pad anywhere counts like a
// trailing one: each takes one byte off the total of three per group, and
// the output ends at the first group where what is left of that total runs
// out, so many pads end it early (and may take back bytes already decoded).
class Base64Decoder final : public TextDecoder {
 public:
  explicit Base64Decoder(TStringFormatClass kind) : positions_(kind->Alphabet(), 65) {}
  void Check(std::string_view piece) override {
    for (const char c : piece) {
      if (positions_[c] >= 0) ++digits_;
    }
  }
  void EndCheck() override { remaining_ = static_cast<std::int64_t>((digits_ + 3) / 4 * 3); }
  void Decode(std::string_view piece, std::string& out) override {
    for (std::size_t i = 0; i < piece.size() && !done_; ++i) {
      const int p = positions_[piece[i]];
      if (p >= 0) Add(p, out);
    }
  }
  void EndDecode(std::string& out) override {
    while (!done_ && inGroup_ != 0) Add(64, out);
  }

 private:
  void Add(int p, std::string& out) {
    if (p == 64) {
      --remaining_;
      value_ <<= 6;
    } else {
      value_ = (value_ << 6) | static_cast<std::uint32_t>(p);
    }
    if (++inGroup_ < 4) return;
    const char group[3] = {static_cast<char>(value_ >> 16), static_cast<char>(value_ >> 8),
                           static_cast<char>(value_)};
    inGroup_ = 0;
    value_ = 0;
    if (remaining_ > 3) {
      // Held back: a later group may still take it back.
      out.append(held_, held_count_);
      std::memcpy(held_, group, 3);
      held_count_ = 3;
      remaining_ -= 3;
      return;
    }
    // The last group: remaining (-3 to 3) more bytes after the held ones.
    const std::int64_t keep = static_cast<std::int64_t>(held_count_) + remaining_;
    for (std::int64_t k = 0; k < keep; ++k) {
      const auto h = static_cast<std::int64_t>(held_count_);
      out += k < h ? held_[k] : group[k - h];
    }
    done_ = true;
  }

  PositionTable positions_;
  std::uint64_t digits_ = 0;
  std::int64_t remaining_ = 0;
  std::uint32_t value_ = 0;
  int inGroup_ = 0;
  char held_[3] = {};
  std::size_t held_count_ = 0;
  bool done_ = false;
};

constexpr std::size_t kMaxLineBytes = 45;

// Lines of at most 45 bytes, each its length character and the bytes in
// groups of three as four characters (the last group filled with zeros).
class UUEncoder final : public BytesEncoder {
 public:
  explicit UUEncoder(TStringFormatClass kind) : table_(kind->Alphabet()) {}
  void Encode(std::string_view piece, std::string& out) override {
    while (!piece.empty()) {
      if (line_.empty() && piece.size() >= kMaxLineBytes) {
        Line(piece.substr(0, kMaxLineBytes), out);
        piece.remove_prefix(kMaxLineBytes);
        continue;
      }
      const std::size_t take = std::min(kMaxLineBytes - line_.size(), piece.size());
      line_.append(piece.substr(0, take));
      piece.remove_prefix(take);
      if (line_.size() == kMaxLineBytes) {
        Line(line_, out);
        line_.clear();
      }
    }
  }
  void EndEncode(std::string& out) override {
    if (!line_.empty()) Line(line_, out);
    line_.clear();
  }

 private:
  void Line(std::string_view line, std::string& out) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t length = line.size();
    out += table_[length];
    for (std::size_t i = 0; i < length; i += 3) {
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (i + k < length ? bytes[i + k] : 0u);
      out += table_[(v >> 18) & 63];
      out += table_[(v >> 12) & 63];
      out += table_[(v >> 6) & 63];
      out += table_[v & 63];
    }
  }

  std::string_view table_;
  std::string line_;
};

// A line starts with its length character, right where the previous line
// ended (no separator there); the line then yields exactly its length in
// bytes from groups of four digits, separators between them skipped. A group
// cut short by the end of the text is decoded from the characters it found,
// zeros follow to the line's length, so the output never outgrows 45 bytes
// per length character.
class UUDecoder final : public TextDecoder {
 public:
  explicit UUDecoder(TStringFormatClass kind) : kind_(kind), positions_(kind->Alphabet(), 64) {}
  void Check(std::string_view piece) override { Run(piece, nullptr); }
  void EndCheck() override {
    Finish(nullptr);
    left_ = 0;
  }
  void Decode(std::string_view piece, std::string& out) override { Run(piece, &out); }
  void EndDecode(std::string& out) override { Finish(&out); }

 private:
  void Run(std::string_view piece, std::string* out) {
    for (const char c : piece) {
      const int p = positions_[c];
      if (left_ == 0) {
        if (p < 0 || p > static_cast<int>(kMaxLineBytes)) throw EStringFormat(InvalidInput(kind_));
        left_ = p;
        continue;
      }
      if (p < 0) continue;
      value_ = (value_ << 6) | static_cast<std::uint32_t>(p);
      if (++found_ == 4) Group(out);
    }
  }
  void Group(std::string* out) {
    const int count = left_ < 3 ? left_ : 3;
    if (out != nullptr) {
      const char bytes[3] = {static_cast<char>(value_ >> 16), static_cast<char>(value_ >> 8),
                             static_cast<char>(value_)};
      out->append(bytes, static_cast<std::size_t>(count));
    }
    left_ -= count;
    found_ = 0;
    value_ = 0;
  }
  void Finish(std::string* out) {
    if (left_ == 0) return;
    Group(out);
    if (out != nullptr) out->append(static_cast<std::size_t>(left_), '\0');
    left_ = 0;
  }

  TStringFormatClass kind_;
  PositionTable positions_;
  int left_ = 0;  // bytes the current line still owes; 0: a length character is next
  int found_ = 0;
  std::uint32_t value_ = 0;
};

// The input test of UU and XX text: every character in the kind's whole
// table, each line's length character at most 45, and each line then counts
// (4 * length + 2) / 3 digits, separators not counted.
class UULineAcceptance final : public TextAcceptance {
 public:
  explicit UULineAcceptance(TStringFormatClass kind)
      : positions_(kind->Alphabet(), kind->Alphabet().size()) {}
  bool Accepts(std::string_view piece) override {
    for (const char c : piece) {
      const int p = positions_[c];
      if (p < 0) return false;
      if (expected_ == 0) {
        if (p > static_cast<int>(kMaxLineBytes)) return false;
        expected_ = (4 * p + 2) / 3;
      } else if (p < 64) {
        --expected_;
      }
    }
    return true;
  }
  bool AcceptsEnd() override { return expected_ == 0; }

 private:
  PositionTable positions_;
  std::int64_t expected_ = 0;
};

// ---- Whole-text operations of the kinds -------------------------------------

std::string Encoded(BytesEncoder&& encoder, std::string_view bytes, std::size_t reserve) {
  std::string text;
  text.reserve(reserve);
  encoder.Encode(bytes, text);
  encoder.EndEncode(text);
  return text;
}

std::string Decoded(TextDecoder&& decoder, std::string_view text, std::size_t reserve) {
  decoder.Check(text);
  decoder.EndCheck();
  std::string bytes;
  bytes.reserve(reserve);
  decoder.Decode(text, bytes);
  decoder.EndDecode(bytes);
  return bytes;
}

bool Accepted(TextAcceptance&& acceptance, const char* data, std::int64_t size, bool asText) {
  if (!asText || data == nullptr || size <= 0) return true;
  return acceptance.Accepts(std::string_view(data, static_cast<std::size_t>(size))) &&
         acceptance.AcceptsEnd();
}

std::string HexBytesToText(TStringFormatClass kind, const char* data, std::int64_t size) {
  const std::size_t n = TextLength(data, size);
  return Encoded(HexEncoder(kind), std::string_view(data, n), 2 * n);
}

std::string HexTextToBytes(TStringFormatClass kind, const char* text, std::int64_t size) {
  const std::size_t n = TextLength(text, size);
  return Decoded(HexDecoder(kind), std::string_view(text, n), n / 2);
}

bool TableAcceptsInput(TStringFormatClass kind, const char* data, std::int64_t size, bool asText) {
  return Accepted(TableAcceptance(kind), data, size, asText);
}

std::string Base64BytesToText(TStringFormatClass kind, const char* data, std::int64_t size) {
  const std::size_t n = TextLength(data, size);
  return Encoded(Base64Encoder(kind), std::string_view(data, n), (n + 2) / 3 * 4);
}

std::string Base64TextToBytes(TStringFormatClass kind, const char* text, std::int64_t size) {
  const std::size_t n = TextLength(text, size);
  return Decoded(Base64Decoder(kind), std::string_view(text, n), n / 4 * 3 + 3);
}

std::string UUBytesToText(TStringFormatClass kind, const char* data, std::int64_t size) {
  const std::size_t n = TextLength(data, size);
  return Encoded(UUEncoder(kind), std::string_view(data, n), n / kMaxLineBytes * 61 + 61);
}

std::string UUTextToBytes(TStringFormatClass kind, const char* text, std::int64_t size) {
  const std::size_t n = TextLength(text, size);
  return Decoded(UUDecoder(kind), std::string_view(text, n), n / 4 * 3 + 3);
}

bool UUAcceptsInput(TStringFormatClass kind, const char* data, std::int64_t size, bool asText) {
  return Accepted(UULineAcceptance(kind), data, size, asText);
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

// ---- Piece-wise conversion ---------------------------------------------------

namespace {

// The piece-wise coders of a kind whose operations are the built-in ones;
// null for a kind with an operation of its own.
std::unique_ptr<TextAcceptance> MakeAcceptance(TStringFormatClass kind) {
  const auto accepts = Resolve(kind, &TStringFormatKind::acceptsInput);
  if (accepts == AcceptAll) return std::make_unique<AcceptEverything>();
  if (accepts == TableAcceptsInput) return std::make_unique<TableAcceptance>(kind);
  if (accepts == UUAcceptsInput) return std::make_unique<UULineAcceptance>(kind);
  return nullptr;
}

std::unique_ptr<TextDecoder> MakeDecoder(TStringFormatClass kind) {
  const auto decode = Resolve(kind, &TStringFormatKind::textToBytes);
  if (decode == CopyBytes) return std::make_unique<CopyDecoder>();
  if (decode == HexTextToBytes) return std::make_unique<HexDecoder>(kind);
  if (decode == Base64TextToBytes) return std::make_unique<Base64Decoder>(kind);
  if (decode == UUTextToBytes) return std::make_unique<UUDecoder>(kind);
  return nullptr;
}

std::unique_ptr<BytesEncoder> MakeEncoder(TStringFormatClass kind) {
  const auto encode = Resolve(kind, &TStringFormatKind::bytesToText);
  if (encode == CopyBytes) return std::make_unique<CopyEncoder>();
  if (encode == HexBytesToText) return std::make_unique<HexEncoder>(kind);
  if (encode == Base64BytesToText) return std::make_unique<Base64Encoder>(kind);
  if (encode == UUBytesToText) return std::make_unique<UUEncoder>(kind);
  return nullptr;
}

}  // namespace

struct TStringConversion::Coders {
  std::int32_t from = 0;
  std::int32_t to = 0;
  TStringFormatClass fromKind = nullptr;
  std::unique_ptr<TextAcceptance> acceptance;
  std::unique_ptr<TextDecoder> decoder;
  std::unique_ptr<BytesEncoder> encoder;
  // A kind of its own: the text is held and converted whole.
  bool whole = false;
  std::string text;
  std::string result;
  std::string bytes;  // one piece decoded
};

TStringConversion::TStringConversion(std::int32_t from, std::int32_t to)
    : coders_(std::make_unique<Coders>()) {
  Coders& c = *coders_;
  c.from = from;
  c.to = to;
  // Both numbers are checked first, from before to.
  c.fromKind = from != 0 ? RequireFormat(from) : nullptr;
  const TStringFormatClass toKind = to != 0 ? RequireFormat(to) : nullptr;
  if (from == 0) return;
  c.acceptance = MakeAcceptance(c.fromKind);
  c.decoder = MakeDecoder(c.fromKind);
  // Every built-in kind accepts any bytes to encode.
  if (toKind != nullptr) {
    if (MakeAcceptance(toKind) != nullptr) c.encoder = MakeEncoder(toKind);
    c.whole = c.encoder == nullptr;
  }
  c.whole = c.whole || c.acceptance == nullptr || c.decoder == nullptr;
}

TStringConversion::~TStringConversion() = default;

bool TStringConversion::ProducesNothing() const noexcept {
  return coders_->from == 0 || coders_->to == 0;
}

void TStringConversion::Check(std::string_view piece) {
  Coders& c = *coders_;
  if (c.from == 0) return;
  if (c.whole) {
    c.text.append(piece);
    return;
  }
  if (!c.acceptance->Accepts(piece)) throw EStringFormat(InvalidInput(c.fromKind));
  c.decoder->Check(piece);
}

void TStringConversion::EndCheck() {
  Coders& c = *coders_;
  if (c.from == 0) return;
  if (c.whole) {
    c.result = ConvertToFormat(ConvertFromFormat(c.text, c.from), c.to);
    c.text = std::string();
    return;
  }
  if (!c.acceptance->AcceptsEnd()) throw EStringFormat(InvalidInput(c.fromKind));
  c.decoder->EndCheck();
}

void TStringConversion::Convert(std::string_view piece, std::string& out) {
  Coders& c = *coders_;
  if (ProducesNothing() || c.whole) return;
  c.bytes.clear();
  c.decoder->Decode(piece, c.bytes);
  c.encoder->Encode(c.bytes, out);
}

void TStringConversion::EndConvert(std::string& out) {
  Coders& c = *coders_;
  if (ProducesNothing()) return;
  if (c.whole) {
    out += c.result;
    return;
  }
  c.bytes.clear();
  c.decoder->EndDecode(c.bytes);
  c.encoder->Encode(c.bytes, out);
  c.encoder->EndEncode(out);
}

}  // namespace ssaver
