// Password-protected entries: the reader's DecryptEntry and the binder's
// EncryptEntry, the exact inverse. Blowfish and MD4 live in the cipher layer;
// until that layer is linked in, both refuse with EPLException
// "Encrypted entries are not supported by this build", so stored bytes are
// never handed out as if they were the entry.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/Streams.h"

namespace ssaver {

// Replaces an encrypted entry's stored bytes in stream by its plain bytes and
// leaves it at position 0. A wrong password raises EPLIncorrectPassword.
void DecryptEntry(const std::string& password, TMemoryStream& stream);

// The stored bytes of an encrypted entry whose plain bytes are given.
std::vector<std::byte> EncryptEntry(const std::string& password, std::span<const std::byte> plain);

}  // namespace ssaver
