// Passwords kept in files, so that they never appear on a command line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SecureWipe.h"

namespace ssaver {

// The most bytes a password file may hold.
inline constexpr std::int64_t kMaxPasswordFileSize = 1 << 20;

// The password in the file at path: all its bytes, read to the end whatever
// the file is (a regular file, a pipe, a FIFO, a terminal), with one trailing
// "\n" or "\r\n" removed. Raises "Cannot open file %s" when it cannot be
// opened, "Stream read error" when reading fails, and "Password file %s is
// too large" past kMaxPasswordFileSize bytes (counted while reading).
SecretString ReadPasswordFile(const std::string& path);

// Removes one trailing "\n" or "\r\n": the line end an editor leaves is no
// part of the password.
void DropLineEnd(std::string& bytes);

}  // namespace ssaver
