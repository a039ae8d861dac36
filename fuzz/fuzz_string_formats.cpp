// Any text through every registered format's decoder, and bytes through its
// encoder and back; also the numbers that name no format, and the
// "up to the first zero byte" size; and the piece-wise conversion, which must
// give the whole text's result or failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "protection/StringFormats.h"

namespace {

// The result, or the failure's message after a mark no result starts with.
template <typename Convert>
std::string Outcome(Convert&& convert) {
  try {
    return "=" + convert();
  } catch (const ssaver::EStringFormat& e) {
    return std::string("!") + e.what();
  }
}

void CompareInPieces(std::string_view text, std::int32_t from, std::int32_t to, std::size_t piece) {
  const std::string whole =
      Outcome([&] { return ssaver::ConvertToFormat(ssaver::ConvertFromFormat(text, from), to); });
  const std::string pieces = Outcome([&] {
    ssaver::TStringConversion conversion(from, to);
    for (std::size_t i = 0; i < text.size(); i += piece) conversion.Check(text.substr(i, piece));
    conversion.EndCheck();
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += piece) {
      conversion.Convert(text.substr(i, piece), out);
    }
    conversion.EndConvert(out);
    return out;
  });
  if (whole != pieces) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (auto kind : ssaver::RegisteredStringFormats()) {
    const std::int32_t number = kind->FormatNumber();
    try {
      ssaver::ConvertFromFormat(input, number);
    } catch (const ssaver::EStringFormat&) {
    }
    const std::string text = ssaver::ConvertToFormat(input, number);
    const std::string back = ssaver::ConvertFromFormat(text, number);
    if (back != input) __builtin_trap();
    const std::size_t piece = size > 0 ? data[0] % 7 + 1 : 1;
    CompareInPieces(input, number, 16, piece);
    CompareInPieces(input, number, 4196, piece);
    CompareInPieces(input, number, 21845, piece);
  }
  // The default (-1), nothing (0) and numbers no format carries.
  const std::string terminated(input);
  const auto tolerate = [](auto&& convert) {
    try {
      convert();
    } catch (const ssaver::EStringFormat&) {
    }
  };
  for (const std::int32_t number : {-1, 0, 2, 17, INT32_MIN, INT32_MAX}) {
    tolerate([&] { ssaver::ConvertFromFormat(input, number); });
    tolerate([&] { ssaver::ConvertFromFormat(terminated.c_str(), -1, number); });
    tolerate([&] { ssaver::ConvertToFormat(terminated.c_str(), -1, number); });
  }
  return 0;
}
