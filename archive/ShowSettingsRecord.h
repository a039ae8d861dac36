// The show's settings as the fixed-size record at the end of a show's
// executable image (layout in archive/ArchiveFormat.h). The reader and the
// binder of shows use these; the record's bytes are untrusted like the
// archive's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archive/ArchiveFormat.h"
#include "archive/ShowSettings.h"

namespace ssaver {

// The record of settings; no bytes at all for settings with nothing set, so
// that a show without settings is laid out as before they existed.
std::vector<std::uint8_t> EncodeSettingsRecord(const TShowSettings& settings);

// The settings in the last record-size bytes of an executable image: nothing
// when they do not begin with the record's magic. Raises ESettingsError
// "The show's settings record is damaged" when they do, but the version, the
// size, the check sum or a value that is set is not one this reader accepts.
std::optional<TShowSettings> DecodeSettingsRecord(
    std::span<const std::uint8_t, archive_format::kSettingsRecordSize> bytes);

}  // namespace ssaver
