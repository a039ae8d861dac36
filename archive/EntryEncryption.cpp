#include "archive/EntryEncryption.h"

#include "archive/PLExcept.h"

namespace ssaver {

// Stand-ins until the cipher layer provides Blowfish in chainCTS under an MD4
// key: refusing is the only safe answer without it.

void DecryptEntry(const std::string&, TMemoryStream&) {
  throw EPLException(kEncryptionNotSupported);
}

std::vector<std::byte> EncryptEntry(const std::string&, std::span<const std::byte>) {
  throw EPLException(kEncryptionNotSupported);
}

}  // namespace ssaver
