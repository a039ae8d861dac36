// Every exception the archive layer raises: the reader's (EPL*), inflation's
// (EZlibError), the binder's (EArchiveLimit) and the password setting's
// (EArchivePasswordFile). Each EPL kind carries its one fixed message.
#pragma once

#include <string>

#include "archive/PLConst.h"
#include "platform/Exception.h"

namespace ssaver {

class EPLException : public Exception {
  using Exception::Exception;
};

// No trailer magic at the end of the file: nothing is bound to it.
class EPLInvalidEXESignature : public EPLException {
 public:
  EPLInvalidEXESignature() : EPLException(kInvalidEXESignature) {}
};

// The body has no end record, or its catalogue does not fit in the body.
class EPLInvalidCentralInfo : public EPLException {
 public:
  EPLInvalidCentralInfo() : EPLException(kInvalidCentralInfo) {}
};

class EPLFileEntryNotFound : public EPLException {
 public:
  EPLFileEntryNotFound() : EPLException(kFileEntryNotFound) {}
};

class EPLIncorrectPassword : public EPLException {
 public:
  EPLIncorrectPassword() : EPLException(kIncorrectPassword) {}
};

class EZlibError : public Exception {
  using Exception::Exception;
};

// "error" for anything zlib refuses, "Invalid stream operation" for what the
// decompression stream cannot do.
class EDecompressionError : public EZlibError {
  using EZlibError::EZlibError;
};

// An archive that the format cannot carry: too many entries, a name too
// long, an entry or body beyond the signed 32-bit fields.
class EArchiveLimit : public Exception {
  using Exception::Exception;
};

// A password file that exists but may not be used, or holds no password.
class EArchivePasswordFile : public Exception {
  using Exception::Exception;
};

}  // namespace ssaver
