// String formats: binary data as text (copy, hexadecimal, MIME Base 64, UU,
// XX), addressed by format number through a process-wide registry.
//
// A format kind is a constant descriptor; a pointer to one (TStringFormatClass)
// stands for a string format class. Kinds have no instances: every operation
// is asked of the kind. A descriptor's operation left null is inherited from
// its parent, and inherited operations still see the kind they were asked of
// (TStringFormat_HEXL decodes with the hexadecimal code and its own table).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace ssaver {

inline constexpr const char* kStringFormatNotExists = "String Format \"%d\" not exists.";
inline constexpr const char* kStringFormatInvalidInput = "Input is not an valid %s Format.";
inline constexpr const char* kStringFormatCannotConvert = "Input can not be convert to %s Format.";

class EStringFormat : public Exception {
  using Exception::Exception;
};

struct TStringFormatKind;
using TStringFormatClass = const TStringFormatKind*;

struct TStringFormatKind {
  // Sizes: a negative size means "up to the first zero byte" for the coding
  // formats; the copy format copies exactly size bytes (none for a negative
  // size); AcceptsInput passes a size <= 0.
  using TextToBytesFn = std::string (*)(TStringFormatClass kind, const char* text,
                                        std::int64_t size);
  using BytesToTextFn = std::string (*)(TStringFormatClass kind, const char* data,
                                        std::int64_t size);
  using DisplayNameFn = std::string (*)(TStringFormatClass kind);
  using AcceptsInputFn = bool (*)(TStringFormatClass kind, const char* data, std::int64_t size,
                                  bool asText);
  using AlphabetFn = std::string_view (*)(TStringFormatClass kind);

  const char* className;
  TStringFormatClass parent;
  std::int32_t formatNumber;  // -1: never registered
  TextToBytesFn textToBytes;
  BytesToTextFn bytesToText;
  DisplayNameFn displayName;
  AcceptsInputFn acceptsInput;
  AlphabetFn alphabet;

  // The class-level operations, resolved through the parents.
  std::string TextToBytes(const char* text, std::int64_t size) const;
  std::string BytesToText(const char* data, std::int64_t size) const;
  std::string DisplayName() const;
  std::int32_t FormatNumber() const noexcept { return formatNumber; }
  bool AcceptsInput(const char* data, std::int64_t size, bool asText) const;
  // The character table; empty for a kind without one.
  std::string_view Alphabet() const;

  const char* ClassName() const noexcept { return className; }
  TStringFormatClass ClassParent() const noexcept { return parent; }
  bool InheritsFrom(TStringFormatClass ancestor) const noexcept;
};

// The built-in kinds.
extern const TStringFormatKind TStringFormat;         // 1: copy
extern const TStringFormatKind TStringFormat_HEX;     // 16
extern const TStringFormatKind TStringFormat_HEXL;    // 1016
extern const TStringFormatKind TStringFormat_MIME64;  // 4196
extern const TStringFormatKind TStringFormat_UU;      // 21845
extern const TStringFormatKind TStringFormat_XX;      // 22616

// The number that -1 stands for; 4196 (MIME Base 64) at start.
extern std::int32_t DefaultFormatNumber;

// Registers kinds in order, skipping null ones and those numbered -1. A kind
// whose number is registered takes the old kind's place in the list.
void AddStringFormats(std::span<const TStringFormatClass> kinds);

// The registered kinds in list order.
std::span<const TStringFormatClass> RegisteredStringFormats();

// The first registered kind with the number (-1: DefaultFormatNumber), or null.
TStringFormatClass FindStringFormat(std::int32_t number);

// Bytes to text of format number. Absent data, number 0 or no bytes give an
// empty text; a negative size means "up to the first zero byte". Raises
// EStringFormat for an unknown number or refused input.
std::string ConvertToFormat(const void* data, std::int32_t size, std::int32_t number);
std::string ConvertToFormat(std::string_view data, std::int32_t number);

// Text of format number back to bytes; the same rules and failures.
std::string ConvertFromFormat(const void* text, std::int32_t size, std::int32_t number);
std::string ConvertFromFormat(std::string_view text, std::int32_t number);

// Text of format `from` to text of format `to` in pieces, for a text too large
// to hold: the result and the failures are exactly those of
// ConvertToFormat(ConvertFromFormat(text, from), to), in memory that does not
// grow with the text. Some rules look at the whole text (a hexadecimal prefix
// drops the digits before it; Base 64 padding counts against the whole text),
// so the text is given twice: every piece in order to Check, then EndCheck,
// which raise EStringFormat where the conversion would fail; then the same
// pieces to Convert, then EndConvert, which append the result and raise
// nothing. A kind with operations of its own (not the built-in ones) is
// converted whole at EndCheck.
class TStringConversion {
 public:
  // Raises EStringFormat for a number other than 0 that is not registered,
  // from checked before to.
  TStringConversion(std::int32_t from, std::int32_t to);
  ~TStringConversion();
  TStringConversion(const TStringConversion&) = delete;
  TStringConversion& operator=(const TStringConversion&) = delete;

  // The result is empty whatever the text (format 0 on either side); the
  // text must still pass the check, and the second pass may be left out.
  bool ProducesNothing() const noexcept;

  void Check(std::string_view piece);
  void EndCheck();
  void Convert(std::string_view piece, std::string& out);
  void EndConvert(std::string& out);

 private:
  struct Coders;
  std::unique_ptr<Coders> coders_;
};

}  // namespace ssaver
