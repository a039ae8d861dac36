// InflateEntry with any u (the first four bytes) over any stored bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/PLComp.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::int32_t u = 0;
  std::memcpy(&u, data, 4);
  ssaver::TMemoryStream stream;
  stream.WriteBuffer(data + 4, static_cast<std::int64_t>(size - 4));
  const std::int64_t before = stream.Size();
  try {
    ssaver::InflateEntry(u, stream);
    if (stream.Position() != 0) __builtin_trap();
    if (stream.Size() > (u > 0 ? u : 0)) __builtin_trap();
  } catch (const ssaver::Exception&) {
    // A failure keeps the caller's bytes.
    if (stream.Size() != before) __builtin_trap();
    if (before > 0 && std::memcmp(stream.Memory(), data + 4, size - 4) != 0) __builtin_trap();
  }
  return 0;
}
