// Message texts of the archive reader, the inflation and the binder: the
// exact words a user sees.
#pragma once

namespace ssaver {

inline constexpr const char* kInvalidEXESignature =
    "Invalid signature in EXE file, cannot extract files from it!";
inline constexpr const char* kInvalidCentralInfo =
    "Invalid signature in central header information.";
inline constexpr const char* kFileEntryNotFound =
    "Cannot find the file entry with the specified name.";
inline constexpr const char* kIncorrectPassword = "Incorrect password for the file entry.";

inline constexpr const char* kZlibError = "error";
inline constexpr const char* kInvalidStreamOperation = "Invalid stream operation";

// An entry encrypted under the empty password could never be decrypted: the
// reader leaves entries as they are when given an empty password.
inline constexpr const char* kEmptyEntryPassword = "Cannot encrypt with an empty password";

}  // namespace ssaver
