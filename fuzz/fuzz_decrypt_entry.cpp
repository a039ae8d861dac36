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

namespace {

bool Holds(const std::vector<std::byte>& bytes, const std::uint8_t* data, std::size_t size) {
  return bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  const std::string passwords[] = {ssaver::ArchivePassword(), "wrong password"};
  for (const std::string& password : passwords) {
    try {
      const std::vector<std::byte> plain = ssaver::DecryptEntry(password, bytes);
      if (size < 4) __builtin_trap();
      if (plain.size() != size - 4) __builtin_trap();
    } catch (const ssaver::EPLIncorrectPassword&) {
    }
  }
  if (!Holds(ssaver::DecryptEntry("", bytes), data, size)) __builtin_trap();

  const std::vector<std::byte> stored = ssaver::EncryptEntry(passwords[0], bytes);
  if (!Holds(ssaver::DecryptEntry(passwords[0], stored), data, size)) __builtin_trap();
  return 0;
}
