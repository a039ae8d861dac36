// Exceptions of the archive reader. Each kind carries its one fixed message.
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

}  // namespace ssaver
