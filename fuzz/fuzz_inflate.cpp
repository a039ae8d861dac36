// InflateEntry with any u (the first four bytes) over any stored bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "archive/PLComp.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::int32_t u = 0;
  std::memcpy(&u, data, 4);
  try {
    const std::vector<std::byte> entry =
        ssaver::InflateEntry(u, std::as_bytes(std::span(data + 4, size - 4)));
    // Whole or nothing: exactly u bytes.
    if (entry.size() != static_cast<std::size_t>(u > 0 ? u : 0)) __builtin_trap();
  } catch (const ssaver::Exception&) {
  }
  return 0;
}
