// Any text through every registered format's decoder, and bytes through its
// encoder and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protection/StringFormats.h"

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
  }
  return 0;
}
