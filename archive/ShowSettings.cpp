/*
 * Carries settings between text, plain numbers and typed fields by looping over one constant
 * table, kRows. ParseSettingValue turns text into a checked number, Over lays one source over
 * another, and ResolveShow fills the gaps with defaults, then tests the fade against the duration
 * that results. Each row's accessors pass values as std::uint32_t, so the loops need no knowledge
 * of a field's type. DescribeSettings and SettingsOptionsHelp write their text from the same rows.
 */
#include "archive/ShowSettings.h"

#include <algorithm>

#include "platform/Format.h"

namespace ssaver {

namespace {

// A name's position is its number: "fill" is held as 2 and stored as 2 in the record, so
// reordering these would change what existing records mean.
constexpr const char* kPlacementNames[] = {"natural", "fit", "fill", "blur"};
constexpr const char* kCaptionNames[] = {"none", "name", "date", "both"};
constexpr const char* kMonitorsNames[] = {"same", "each"};
constexpr const char* kSwitchNames[] = {"off", "on"};

// The accessors of one setting: its field in each struct, as the row's number.
template <auto Given, auto Resolved>
constexpr TSettingAccess AccessOf() {
  // Lambdas without captures convert to plain function pointers, which lets the whole table be
  // constexpr.
  return {
      [](const TShowSettings& settings) -> std::optional<std::uint32_t> {
        const auto& value = settings.*Given;
        // Tests whether the optional is set, not what it holds: Shuffle set to false gives 0, not
        // nothing.
        if (!value) return std::nullopt;
        return static_cast<std::uint32_t>(*value);
      },
      [](TShowSettings& settings, std::uint32_t value) {
        using T = typename std::remove_reference_t<decltype(settings.*Given)>::value_type;
        // The cast checks nothing, so the number must already lie in the row's range;
        // DecodeSettingsRecord tests it before calling Set.
        settings.*Given = static_cast<T>(value);
      },
      [](TResolvedSettings& settings, std::uint32_t value) {
        using T = std::remove_reference_t<decltype(settings.*Resolved)>;
        settings.*Resolved = static_cast<T>(value);
      },
  };
}

// Ties a row's Most to its names, so a name added to the array is accepted at once: four names
// give 3. The array must not be empty, or the subtraction wraps round.
constexpr std::uint32_t LastIndex(std::span<const char* const> names) {
  return static_cast<std::uint32_t>(names.size() - 1);
}

// Row order sets the order of the description and the help, while the record depends on the slots
// alone: {1, 24, 4} is bit 1 and bytes 24 to 27. Slots must not share a bit or overlap; the
// one-byte values take 13 to 16 and the duration 20 to 23.
constexpr TSettingRow kRows[] = {
    {"duration",
     TSettingKind::Seconds,
     nullptr,
     "S",
     kMinDurationMs,
     kMaxDurationMs,
     {},
     1000,
     1000,
     nullptr,
     nullptr,
     {0, 20, 4},
     "seconds per picture, 0.5 to 3600 (default 1)",
     AccessOf<&TShowSettings::DurationMs, &TResolvedSettings::DurationMs>()},
    // At most half the duration, checked once all is merged.
    {"fade",
     TSettingKind::Seconds,
     nullptr,
     "S",
     0,
     kMaxDurationMs / 2,
     {},
     0,
     0,
     "from 0 seconds to half the duration",
     nullptr,
     {1, 24, 4},
     "seconds of cross-fade, 0 (a cut) to half the duration",
     AccessOf<&TShowSettings::FadeMs, &TResolvedSettings::FadeMs>()},
    {"placement",
     TSettingKind::Named,
     nullptr,
     "P",
     0,
     LastIndex(kPlacementNames),
     kPlacementNames,
     static_cast<std::uint32_t>(TPlacement::Natural),
     static_cast<std::uint32_t>(TPlacement::Fit),
     nullptr,
     "natural (fit in a host's window)",
     {2, 13, 1},
     "natural, fit, fill or blur (default natural; fit in a\nhost's window)",
     AccessOf<&TShowSettings::Placement, &TResolvedSettings::Placement>()},
    {"shuffle",
     TSettingKind::Switch,
     "no-shuffle",
     nullptr,
     0,
     1,
     kSwitchNames,
     0,
     0,
     nullptr,
     nullptr,
     {3, 14, 1},
     "every picture once per round in a new order",
     AccessOf<&TShowSettings::Shuffle, &TResolvedSettings::Shuffle>()},
    {"caption",
     TSettingKind::Named,
     nullptr,
     "C",
     0,
     LastIndex(kCaptionNames),
     kCaptionNames,
     static_cast<std::uint32_t>(TCaption::None),
     static_cast<std::uint32_t>(TCaption::None),
     nullptr,
     nullptr,
     {4, 15, 1},
     "none, name, date or both (default none)",
     AccessOf<&TShowSettings::Caption, &TResolvedSettings::Caption>()},
    {"monitors",
     TSettingKind::Named,
     nullptr,
     "M",
     0,
     LastIndex(kMonitorsNames),
     kMonitorsNames,
     static_cast<std::uint32_t>(TMonitors::Same),
     static_cast<std::uint32_t>(TMonitors::Same),
     nullptr,
     nullptr,
     {5, 16, 1},
     "same (one picture on every monitor) or each (default same)",
     AccessOf<&TShowSettings::Monitors, &TResolvedSettings::Monitors>()},
};

std::string NamesAllowed(std::span<const char* const> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separator goes before each name but the first, with " or " before the last: "natural,
    // fit, fill or blur".
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

// What a message says the row allows: "from 0.5 to 3600 seconds", "same or each".
std::string RangeOf(const TSettingRow& row) {
  // The fade needs its own text: its bounds alone would promise up to 1800 seconds, whatever the
  // duration.
  if (row.RangeText != nullptr) return row.RangeText;
  if (row.Kind != TSettingKind::Seconds) return NamesAllowed(row.Names);
  return "from " + SecondsText(row.Least) + " to " + SecondsText(row.Most) + " seconds";
}

// A value held, as a description or a message writes it.
std::string ValueText(const TSettingRow& row, std::uint32_t value) {
  if (row.Kind == TSettingKind::Seconds) return SecondsText(value);
  // An index past the names is written as a number, so the message about a bad value can still be
  // built without reading outside the array.
  return value < row.Names.size() ? row.Names[value] : std::to_string(value);
}

}  // namespace

std::span<const TSettingRow> SettingRows() noexcept {
  return kRows;
}

const TSettingRow* FindSettingRow(const std::string& name) noexcept {
  for (const TSettingRow& row : kRows) {
    if (name == row.Name) return &row;
  }
  return nullptr;
}

const char* PlacementName(TPlacement placement) noexcept {
  // The mask keeps the index inside the four names, so 5 would read entry 1. It fits only an array
  // of exactly four.
  return kPlacementNames[static_cast<std::size_t>(placement) & 3];
}
const char* CaptionName(TCaption caption) noexcept {
  return kCaptionNames[static_cast<std::size_t>(caption) & 3];
}
const char* MonitorsName(TMonitors monitors) noexcept {
  return kMonitorsNames[static_cast<std::size_t>(monitors) & 1];
}

bool TShowSettings::Empty() const noexcept {
  return std::none_of(std::begin(kRows), std::end(kRows),
                      [this](const TSettingRow& row) { return row.Access.Get(*this).has_value(); });
}

TShowSettings TShowSettings::Over(const TShowSettings& later) const {
  TShowSettings out = *this;
  for (const TSettingRow& row : kRows) {
    // Only what later has set is copied: 2 s with a 0.5 s fade, under a later 3 s, gives 3 s with
    // the same fade. The combination is not checked here.
    if (const auto value = row.Access.Get(later)) row.Access.Set(out, *value);
  }
  return out;
}

TResolvedSettings::TResolvedSettings() {
  // The fields have no initialisers of their own, so a field without a row would be left
  // indeterminate.
  for (const TSettingRow& row : kRows) row.Access.Resolve(*this, row.Default);
}

std::uint32_t ParseSettingValue(const TSettingRow& row, const std::string& text) {
  std::optional<std::uint32_t> value;
  if (row.Kind == TSettingKind::Seconds) {
    value = ParseSeconds(text);
  } else {
    const auto found = std::find(row.Names.begin(), row.Names.end(), text);
    if (found != row.Names.end()) value = static_cast<std::uint32_t>(found - row.Names.begin());
  }
  // Unreadable text, an unknown name and a value out of range share one message. "0.4" parses to
  // 400, below the duration's 500, and is refused. A fade is held only to the fixed 1800 s here;
  // ResolveShow compares it with the duration.
  if (!value || *value < row.Least || *value > row.Most) {
    throw ESettingsError(
        FormatText("--%s must be %s, not \"%s\"", row.Name, RangeOf(row).c_str(), text.c_str()));
  }
  return *value;
}

TResolvedSettings ResolveShow(bool hosted, const TShowSettings& showsOwn,
                              const TShowSettings& commandLine) {
  const TShowSettings merged = showsOwn.Over(commandLine);
  TResolvedSettings out;
  for (const TSettingRow& row : kRows) {
    const std::uint32_t value =
        row.Access.Get(merged).value_or(hosted ? row.HostedDefault : row.Default);
    // Checked again because the structs' fields are public and may have been filled without
    // ParseSettingValue.
    if (value < row.Least || value > row.Most) {
      throw ESettingsError(FormatText("--%s must be %s, not %s", row.Name, RangeOf(row).c_str(),
                                      ValueText(row, value).c_str()));
    }
    row.Access.Resolve(out, value);
  }
  // Must follow the loop, when both values are final. A command line giving only a 1 s duration
  // fails on a show whose own fade is 0.8 s, as 800 exceeds 500, and the message then names the
  // fade.
  if (out.FadeMs > out.DurationMs / 2) {
    throw ESettingsError(
        FormatText("--%s must be from 0 to %s seconds (half the duration of %s), "
                   "not %s",
                   "fade", SecondsText(out.DurationMs / 2).c_str(),
                   SecondsText(out.DurationMs).c_str(), SecondsText(out.FadeMs).c_str()));
  }
  return out;
}

std::optional<std::uint32_t> ParseSeconds(const std::string& text) {
  // Digits, then at most one point and digits: no sign, no exponent, no
  // locale's comma. Milliseconds are rounded half up; anything beyond the
  // largest duration stays beyond it without overflowing.
  constexpr std::uint64_t kCap = std::uint64_t{kMaxDurationMs} * 10;
  std::uint64_t whole = 0;
  std::size_t i = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at every digit keeps the next multiplication by ten far from overflow, however long
    // the text.
    whole = std::min<std::uint64_t>(whole * 10 + static_cast<unsigned>(text[i] - '0'), kCap);
    digits = true;
  }
  std::uint64_t fraction = 0;  // in tenths of milliseconds, 4 places
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::uint64_t scale = 1000;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      fraction += static_cast<unsigned>(text[i] - '0') * scale;
      // After four places scale is 0, so further digits are accepted but add nothing.
      scale /= 10;
      digits = true;
    }
  }
  // Needs a digit on either side of the point: ".5" and "5." pass, "." and the empty text do not.
  if (!digits || i != text.size()) return std::nullopt;
  // "1.2345" has fraction 2345, and (2345 + 5) / 10 is 235, so 1235 ms. The cap is ten times the
  // longest duration: it fits 32 bits and still fails the range check.
  const std::uint64_t ms = std::min<std::uint64_t>(whole * 1000 + (fraction + 5) / 10, kCap);
  return static_cast<std::uint32_t>(ms);
}

std::string SecondsText(std::uint32_t milliseconds) {
  // The point stops the stripping of zeros: 10000 goes from "10.000" to "10." and then "10",
  // keeping the zero of the ten.
  std::string text = FormatText("%u.%03u", milliseconds / 1000, milliseconds % 1000);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string DescribeSettings(const TShowSettings& settings) {
  std::string out;
  for (const TSettingRow& row : kRows) {
    const std::optional<std::uint32_t> value = row.Access.Get(settings);
    // Unset placement uses the row's DefaultText; placement set to natural prints just "natural",
    // without the default mark.
    const std::string text = value || row.DefaultText == nullptr
                                 ? ValueText(row, value.value_or(row.Default))
                                 : row.DefaultText;
    out += FormatText("%s: %s%s\n", row.Name, text.c_str(), value ? "" : " (default)");
  }
  return out;
}

std::string SettingsOptionsHelp() {
  constexpr std::size_t kOptionWidth = 13;  // the text starts in column 18
  const std::string indent(2 + kOptionWidth + 2, ' ');
  std::string out;
  for (const TSettingRow& row : kRows) {
    std::string option = std::string("--") + row.Name;
    // A switch's row must have Negated, as it is appended without a null test.
    if (row.Kind == TSettingKind::Switch) option += std::string(", --") + row.Negated;
    if (row.Value != nullptr) option += std::string(" ") + row.Value;
    out += "  " + option;
    // "--duration S" is 12 characters and gets 3 spaces; "--shuffle, --no-shuffle" is wider than
    // the column and gets 2, so its text starts further right.
    out += std::string(option.size() < kOptionWidth ? kOptionWidth - option.size() + 2 : 2, ' ');
    for (const char* c = row.Help; *c != '\0'; ++c) {
      out += *c;
      if (*c == '\n') out += indent;
    }
    out += '\n';
  }
  return out;
}

}  // namespace ssaver
