// Any text through every registered format's decoder, and bytes through its
// encoder and back; also the numbers that name no format, and the
// "up to the first zero byte" size.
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
