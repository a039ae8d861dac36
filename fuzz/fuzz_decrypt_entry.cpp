// DecryptEntry on any stored bytes, with the default password and a wrong
// one; and the same bytes as a plain entry through EncryptEntry and back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "archive/ArchivePassword.h"
#include "archive/EntryEncryption.h"
#include "archive/PLExcept.h"
#include "platform/Streams.h"

namespace {

bool Holds(const ssaver::TMemoryStream& stream, const std::uint8_t* data, std::size_t size) {
  return stream.Bytes().size() == size &&
         (size == 0 || std::memcmp(stream.Memory(), data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string passwords[] = {ssaver::ArchivePassword(), "wrong password"};
  for (const std::string& password : passwords) {
    ssaver::TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    // DecryptEntry takes the stream at any position.
    stream.SetPosition(static_cast<std::int64_t>(size / 2));
    try {
      ssaver::DecryptEntry(password, stream);
      if (size < 4) __builtin_trap();
      if (stream.Size() != static_cast<std::int64_t>(size) - 4) __builtin_trap();
      if (stream.Position() != 0) __builtin_trap();
    } catch (const ssaver::EPLIncorrectPassword&) {
      // A refused entry keeps its stored bytes.
      if (!Holds(stream, data, size)) __builtin_trap();
    }
  }

  const auto plain = std::as_bytes(std::span(data, size));
  const std::vector<std::byte> stored = ssaver::EncryptEntry(passwords[0], plain);
  ssaver::TMemoryStream stream;
  stream.WriteBuffer(stored);
  ssaver::DecryptEntry(passwords[0], stream);
  if (!Holds(stream, data, size) || stream.Position() != 0) __builtin_trap();
  return 0;
}
