/*
 * Builds the open and create errors by formatting the path into a fixed message, with the reason
 * kept apart.
 */
#include "platform/Exception.h"

#include "platform/Format.h"

namespace ssaver {

EFOpenError::EFOpenError(const std::string& path, std::string reason)
    : EStreamError(FormatText(kFileOpenError, path.c_str()), std::move(reason)) {}

EFCreateError::EFCreateError(const std::string& path, std::string reason)
    : EStreamError(FormatText(kFileCreateError, path.c_str()), std::move(reason)) {}

}  // namespace ssaver
