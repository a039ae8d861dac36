#include "platform/Exception.h"

#include "platform/Format.h"

namespace ssaver {

EFOpenError::EFOpenError(const std::string& path)
    : EStreamError(FormatText(kFileOpenError, path.c_str())) {}

EFCreateError::EFCreateError(const std::string& path)
    : EStreamError(FormatText(kFileCreateError, path.c_str())) {}

}  // namespace ssaver
