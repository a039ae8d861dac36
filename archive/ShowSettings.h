// The show's settings: how long each picture stays, the cross-fade, how a
// picture is placed, the order, the caption and what several monitors show.
// Each setting may be unset; a source later in the order defaults < the
// show's own record < the command line overrides only what it sets
// (TShowSettings::Over). Values are checked where they are read (text from a
// command line, bytes from a record) and the whole once merged (the fade's
// bound depends on the duration), so a show never starts with a bad value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exception.h"

namespace ssaver {

// A setting's value outside its range, or an option without its value. The
// message names the option and what it allows.
class ESettingsError : public Exception {
  using Exception::Exception;
};

enum class TPlacement : std::uint8_t { Natural = 0, Fit = 1, Fill = 2, Blur = 3 };
enum class TCaption : std::uint8_t { None = 0, Name = 1, Date = 2, Both = 3 };
enum class TMonitors : std::uint8_t { Same = 0, Each = 1 };

inline constexpr std::uint32_t kMinDurationMs = 500;
inline constexpr std::uint32_t kMaxDurationMs = 3600 * 1000;
inline constexpr std::uint32_t kDefaultDurationMs = 1000;

struct TShowSettings {
  std::optional<std::uint32_t> DurationMs;
  std::optional<std::uint32_t> FadeMs;
  std::optional<TPlacement> Placement;
  std::optional<bool> Shuffle;
  std::optional<TCaption> Caption;
  std::optional<TMonitors> Monitors;

  bool Empty() const noexcept {
    return !DurationMs && !FadeMs && !Placement && !Shuffle && !Caption && !Monitors;
  }
  // This with every setting that `later` has taken from it.
  TShowSettings Over(const TShowSettings& later) const;
  bool operator==(const TShowSettings&) const = default;
};

// Every setting decided: unset ones take their defaults. The placement's
// default depends on where the show runs (natural standing alone, fit in a
// host's window), so it is given.
struct TResolvedSettings {
  std::uint32_t DurationMs = kDefaultDurationMs;
  std::uint32_t FadeMs = 0;
  TPlacement Placement = TPlacement::Natural;
  bool Shuffle = false;
  TCaption Caption = TCaption::None;
  TMonitors Monitors = TMonitors::Same;
};

// Fills the unset settings with the defaults and checks the fade against the
// duration; raises ESettingsError naming "--fade" and its allowed range.
TResolvedSettings ResolveSettings(const TShowSettings& settings, TPlacement defaultPlacement);

// Takes the settings' options out of arguments, in any position: "--duration
// S", "--fade S", "--placement P", "--shuffle", "--no-shuffle", "--caption C",
// "--monitors M", also as "--name=value"; the last of each wins. What is left
// keeps its order. Raises ESettingsError for a bad or missing value.
TShowSettings TakeSettingsOptions(std::vector<std::string>& arguments);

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

}  // namespace ssaver
