/*
 * Packs settings into a fixed-size record and back, with each row's slot saying where its value
 * lies. Encoding writes the header, the set bits and values, then the check sum; decoding verifies
 * header and check sum before it reads any value.
 */
#include "archive/ShowSettingsRecord.h"

#include <zlib.h>

#include <cstring>

namespace ssaver {

using namespace archive_format;

namespace {

// One bit per setting that is set: duration and caption, bits 0 and 4, make 0x11.
constexpr std::size_t kSetByte = 12;
// The check sum fills the last four bytes and covers all before them.
constexpr std::size_t kChecked = kSettingsRecordSize - 4;

std::uint32_t CheckSum(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(::crc32(0L, bytes, static_cast<uInt>(kChecked)));
}

[[noreturn]] void Damaged() {
  throw ESettingsError("The show's settings record is damaged");
}

}  // namespace

std::vector<std::uint8_t> EncodeSettingsRecord(const TShowSettings& settings) {
  if (settings.Empty()) return {};
  std::vector<std::uint8_t> record(kSettingsRecordSize, 0);
  std::uint8_t* p = record.data();
  std::memcpy(p, kSettingsMagic, sizeof kSettingsMagic);
  StoreU16(p + 8, kSettingsVersion);
  StoreU16(p + 10, static_cast<std::uint16_t>(kSettingsRecordSize));
  for (const TSettingRow& row : SettingRows()) {
    const std::optional<std::uint32_t> value = row.Access.Get(settings);
    if (!value) continue;
    p[kSetByte] |= static_cast<std::uint8_t>(1u << row.Slot.Bit);
    if (row.Slot.Width == 4) {
      StoreI32(p + row.Slot.Offset, static_cast<std::int32_t>(*value));
    } else {
      p[row.Slot.Offset] = static_cast<std::uint8_t>(*value);
    }
  }
  // Has to come last, since it covers the set bits and values written above.
  StoreI32(p + kChecked, static_cast<std::int32_t>(CheckSum(p)));
  return record;
}

std::optional<TShowSettings> DecodeSettingsRecord(
    std::span<const std::uint8_t, kSettingsRecordSize> bytes) {
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kSettingsMagic, sizeof kSettingsMagic) != 0) return std::nullopt;
  // A later version is accepted as long as the size is the same.
  if (LoadU16(p + 8) < kSettingsVersion || LoadU16(p + 10) != kSettingsRecordSize ||
      LoadU32(p + kChecked) != CheckSum(p)) {
    Damaged();
  }
  // Bits this reader does not know belong to a later version: left alone.
  TShowSettings settings;
  for (const TSettingRow& row : SettingRows()) {
    // A clear bit leaves the setting unset, whatever its bytes hold.
    if ((p[kSetByte] & (1u << row.Slot.Bit)) == 0) continue;
    const std::uint32_t value =
        row.Slot.Width == 4 ? LoadU32(p + row.Slot.Offset) : p[row.Slot.Offset];
    // A matching check sum does not prove a value in range: a duration of 0 is still refused.
    if (value < row.Least || value > row.Most) Damaged();
    row.Access.Set(settings, value);
  }
  return settings;
}

}  // namespace ssaver
