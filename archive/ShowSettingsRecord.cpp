#include "archive/ShowSettingsRecord.h"

#include <zlib.h>

#include <cstring>

namespace ssaver {

using namespace archive_format;

namespace {

enum : std::uint8_t {
  kDurationSet = 1 << 0,
  kFadeSet = 1 << 1,
  kPlacementSet = 1 << 2,
  kShuffleSet = 1 << 3,
  kCaptionSet = 1 << 4,
  kMonitorsSet = 1 << 5,
};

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
  std::uint8_t set = 0;
  if (settings.DurationMs) {
    set |= kDurationSet;
    StoreI32(p + 20, static_cast<std::int32_t>(*settings.DurationMs));
  }
  if (settings.FadeMs) {
    set |= kFadeSet;
    StoreI32(p + 24, static_cast<std::int32_t>(*settings.FadeMs));
  }
  if (settings.Placement) {
    set |= kPlacementSet;
    p[13] = static_cast<std::uint8_t>(*settings.Placement);
  }
  if (settings.Shuffle) {
    set |= kShuffleSet;
    p[14] = *settings.Shuffle ? 1 : 0;
  }
  if (settings.Caption) {
    set |= kCaptionSet;
    p[15] = static_cast<std::uint8_t>(*settings.Caption);
  }
  if (settings.Monitors) {
    set |= kMonitorsSet;
    p[16] = static_cast<std::uint8_t>(*settings.Monitors);
  }
  p[12] = set;
  StoreI32(p + kChecked, static_cast<std::int32_t>(CheckSum(p)));
  return record;
}

std::optional<TShowSettings> DecodeSettingsRecord(
    std::span<const std::uint8_t, kSettingsRecordSize> bytes) {
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kSettingsMagic, sizeof kSettingsMagic) != 0) return std::nullopt;
  if (LoadU16(p + 8) < kSettingsVersion || LoadU16(p + 10) != kSettingsRecordSize ||
      LoadU32(p + kChecked) != CheckSum(p)) {
    Damaged();
  }
  TShowSettings settings;
  const std::uint8_t set = p[12];
  if (set & kDurationSet) {
    const std::uint32_t ms = LoadU32(p + 20);
    if (ms < kMinDurationMs || ms > kMaxDurationMs) Damaged();
    settings.DurationMs = ms;
  }
  if (set & kFadeSet) {
    const std::uint32_t ms = LoadU32(p + 24);
    if (ms > kMaxDurationMs / 2) Damaged();
    settings.FadeMs = ms;
  }
  if (set & kPlacementSet) {
    if (p[13] > static_cast<std::uint8_t>(TPlacement::Blur)) Damaged();
    settings.Placement = static_cast<TPlacement>(p[13]);
  }
  if (set & kShuffleSet) {
    if (p[14] > 1) Damaged();
    settings.Shuffle = p[14] == 1;
  }
  if (set & kCaptionSet) {
    if (p[15] > static_cast<std::uint8_t>(TCaption::Both)) Damaged();
    settings.Caption = static_cast<TCaption>(p[15]);
  }
  if (set & kMonitorsSet) {
    if (p[16] > static_cast<std::uint8_t>(TMonitors::Each)) Damaged();
    settings.Monitors = static_cast<TMonitors>(p[16]);
  }
  return settings;
}

}  // namespace ssaver
