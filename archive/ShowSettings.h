// The show's settings: how long each picture stays, the cross-fade, how a
// picture is placed, the order, the caption and what several monitors show.
//
// One table (SettingRows) defines them: each row a setting's name, kind,
// range or named values, default (one depends on a host's window), place in
// the record and help. Everything that handles settings as a whole loops over
// it: Over, Empty, resolution, the description, the record's encoding, both
// command lines' options and the help. Adding a setting is one row, one field
// in each struct below, and its use.
//
// Each setting may be unset; a source later in the order defaults < the
// show's own record < the command line overrides only what it sets
// (TShowSettings::Over). Values are checked where they are read (text from a
// command line, bytes from a record) and the whole once merged (the fade's
// bound depends on the duration), so a show never starts with a bad value.
// The table is plain constant data: enumerating it needs no locale or stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/Placement.h"
#include "platform/Exception.h"

namespace ssaver {

// A setting's value outside its range, or an option without its value. The
// message names the option and what it allows.
class ESettingsError : public Exception {
  using Exception::Exception;
};

enum class TCaption : std::uint8_t { None = 0, Name = 1, Date = 2, Both = 3 };
enum class TMonitors : std::uint8_t { Same = 0, Each = 1 };

inline constexpr std::uint32_t kMinDurationMs = 500;
inline constexpr std::uint32_t kMaxDurationMs = 3600 * 1000;

// What a command line or a record set; unset settings are nothing.
struct TShowSettings {
  std::optional<std::uint32_t> DurationMs;
  std::optional<std::uint32_t> FadeMs;
  std::optional<TPlacement> Placement;
  std::optional<bool> Shuffle;
  std::optional<TCaption> Caption;
  std::optional<TMonitors> Monitors;

  bool Empty() const noexcept;
  // This with every setting that `later` has taken from it.
  TShowSettings Over(const TShowSettings& later) const;
  bool operator==(const TShowSettings&) const = default;
};

// Every setting decided. Made without a source, each holds its default for a
// show standing alone.
struct TResolvedSettings {
  TResolvedSettings();

  std::uint32_t DurationMs;
  std::uint32_t FadeMs;
  TPlacement Placement;
  bool Shuffle;
  TCaption Caption;
  TMonitors Monitors;
};

enum class TSettingKind : std::uint8_t {
  Seconds,  // a time: "2", "0.5" on a command line, whole milliseconds held
  Named,    // one of the row's names, held as its index
  Switch,   // --NAME turns it on, --no-NAME off; held as 0 or 1
};

// Where a setting lies in the record (layout in archive/ArchiveFormat.h):
// the bit that marks it set, and its value's bytes (1, or 4 little-endian).
struct TSettingSlot {
  std::uint8_t Bit;
  std::uint8_t Offset;
  std::uint8_t Width;
};

// A setting's value in and out of its struct fields, as the row's number.
struct TSettingAccess {
  std::optional<std::uint32_t> (*Get)(const TShowSettings&);
  void (*Set)(TShowSettings&, std::uint32_t);
  void (*Resolve)(TResolvedSettings&, std::uint32_t);
};

struct TSettingRow {
  const char* Name;  // "duration": the option --duration, the line "duration: ..."
  TSettingKind Kind;
  const char* Negated;  // a switch's option that turns it off ("no-shuffle")
  const char* Value;    // the value's letter in usage and help ("S"); none for a switch
  std::uint32_t Least;  // the range of the value held (milliseconds, index)
  std::uint32_t Most;
  std::span<const char* const> Names;  // Named: by index; Switch: "off", "on"
  std::uint32_t Default;               // standing alone
  std::uint32_t HostedDefault;         // in a host's window
  // How messages name the range when the range alone does not say it all;
  // nullptr: "from LEAST to MOST seconds" or the names.
  const char* RangeText;
  // How the description names the default when it depends on where the show
  // runs; nullptr: the default itself.
  const char* DefaultText;
  TSettingSlot Slot;
  // The help after the option; "\n" continues on a line of its own.
  const char* Help;
  TSettingAccess Access;
};

// Every setting, in the order of the description, the help and the record's
// bits.
std::span<const TSettingRow> SettingRows() noexcept;
// The row named name; nullptr for none.
const TSettingRow* FindSettingRow(const std::string& name) noexcept;

// A value as written on a command line ("2.5", "fill") for row. Raises
// ESettingsError "--NAME must be RANGE, not "TEXT"" for anything else.
std::uint32_t ParseSettingValue(const TSettingRow& row, const std::string& text);

// The settings in force for a show: those of the command line over the
// show's own over the defaults (a host's window has its own), and the fade no
// longer than half the duration. Raises ESettingsError naming the option and
// its allowed range.
TResolvedSettings ResolveShow(bool hosted, const TShowSettings& showsOwn,
                              const TShowSettings& commandLine);

// Seconds as written on a command line ("2", "0.5", "1.25") to whole
// milliseconds; nothing for anything else (signs, exponents, "inf").
std::optional<std::uint32_t> ParseSeconds(const std::string& text);
// Milliseconds as seconds, as short as exact: 1000 "1", 1500 "1.5".
std::string SecondsText(std::uint32_t milliseconds);

const char* PlacementName(TPlacement placement) noexcept;
const char* CaptionName(TCaption caption) noexcept;
const char* MonitorsName(TMonitors monitors) noexcept;

// The settings as lines "name: value" for each one, unset ones as
// "name: value (default)"; the default placement is named "natural (fit in a
// host's window)".
std::string DescribeSettings(const TShowSettings& settings);

// The settings' options as a help lists them: "  --duration S   seconds...",
// one per row, continuation lines indented under the text.
std::string SettingsOptionsHelp();

}  // namespace ssaver
