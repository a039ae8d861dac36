// Password-protected entries: the reader's DecryptEntry and the binder's
// EncryptEntry, its exact inverse. Stored bytes are the body encrypted with
// Blowfish in chainCTS from the state InitKey(password) leaves, followed by
// PasswordMarker encrypted the same way from a fresh InitKey state.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveFormat.h"

namespace ssaver {

// Ends every encrypted entry; decrypting it proves the password right.
inline constexpr std::string_view PasswordMarker{"PLOK", 4};

// The most plain bytes an encrypted entry holds: the marker follows them
// within the entry's limit.
inline constexpr std::int64_t kMaxEncryptedBodySize =
    archive_format::kMaxEntrySize - static_cast<std::int64_t>(PasswordMarker.size());

// Whether password decrypts the marker that ends an encrypted entry's stored
// bytes (false for stored bytes too short to hold one): the password the
// entry was encrypted with.
bool PasswordOpensEntry(const std::string& password, std::span<const std::byte> stored);

// The plain bytes of an encrypted entry's stored bytes. An empty password
// gives the stored bytes as they are. A wrong password, or stored bytes too
// short to hold the marker, raise EPLIncorrectPassword.
std::vector<std::byte> DecryptEntry(const std::string& password, std::span<const std::byte> stored);

// The stored bytes of an encrypted entry whose plain bytes are given. An
// empty password is refused (EPLException): no reader could ever decrypt such
// an entry. More than 2 GiB less 4 bytes raise EArchiveLimit.
std::vector<std::byte> EncryptEntry(const std::string& password, std::span<const std::byte> plain);

}  // namespace ssaver
