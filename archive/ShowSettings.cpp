#include "archive/ShowSettings.h"

#include <algorithm>
#include <cstring>

#include "platform/Format.h"

namespace ssaver {

namespace {

const char* const kPlacementNames[] = {"natural", "fit", "fill", "blur"};
const char* const kCaptionNames[] = {"none", "name", "date", "both"};
const char* const kMonitorsNames[] = {"same", "each"};

template <class Enum, std::size_t N>
std::optional<Enum> EnumFromName(const std::string& text, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (text == names[i]) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

template <std::size_t N>
std::string NamesAllowed(const char* const (&names)[N]) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += i + 1 == N ? " or " : ", ";
    out += names[i];
  }
  return out;
}

template <class Enum, std::size_t N>
Enum NamedValue(const std::string& option, const std::string& text, const char* const (&names)[N]) {
  if (const auto value = EnumFromName<Enum>(text, names)) return *value;
  throw ESettingsError(FormatText("%s must be %s, not \"%s\"", option.c_str(),
                                  NamesAllowed(names).c_str(), text.c_str()));
}

std::uint32_t DurationValue(const std::string& text) {
  const auto ms = ParseSeconds(text);
  if (!ms || *ms < kMinDurationMs || *ms > kMaxDurationMs) {
    throw ESettingsError(FormatText("--duration must be from %s to %s seconds, not \"%s\"",
                                    SecondsText(kMinDurationMs).c_str(),
                                    SecondsText(kMaxDurationMs).c_str(), text.c_str()));
  }
  return *ms;
}

std::uint32_t FadeValue(const std::string& text) {
  // The upper bound depends on the duration, checked once all is merged.
  const auto ms = ParseSeconds(text);
  if (!ms || *ms > kMaxDurationMs / 2) {
    throw ESettingsError(
        FormatText("--fade must be from 0 seconds to half the duration, not \"%s\"", text.c_str()));
  }
  return *ms;
}

}  // namespace

const char* PlacementName(TPlacement placement) noexcept {
  return kPlacementNames[static_cast<std::size_t>(placement) & 3];
}
const char* CaptionName(TCaption caption) noexcept {
  return kCaptionNames[static_cast<std::size_t>(caption) & 3];
}
const char* MonitorsName(TMonitors monitors) noexcept {
  return kMonitorsNames[static_cast<std::size_t>(monitors) & 1];
}

TShowSettings TShowSettings::Over(const TShowSettings& later) const {
  TShowSettings out = *this;
  if (later.DurationMs) out.DurationMs = later.DurationMs;
  if (later.FadeMs) out.FadeMs = later.FadeMs;
  if (later.Placement) out.Placement = later.Placement;
  if (later.Shuffle) out.Shuffle = later.Shuffle;
  if (later.Caption) out.Caption = later.Caption;
  if (later.Monitors) out.Monitors = later.Monitors;
  return out;
}

TResolvedSettings ResolveSettings(const TShowSettings& settings, TPlacement defaultPlacement) {
  TResolvedSettings out;
  out.DurationMs = settings.DurationMs.value_or(kDefaultDurationMs);
  out.FadeMs = settings.FadeMs.value_or(0);
  out.Placement = settings.Placement.value_or(defaultPlacement);
  out.Shuffle = settings.Shuffle.value_or(false);
  out.Caption = settings.Caption.value_or(TCaption::None);
  out.Monitors = settings.Monitors.value_or(TMonitors::Same);
  if (out.DurationMs < kMinDurationMs || out.DurationMs > kMaxDurationMs) {
    throw ESettingsError(FormatText(
        "--duration must be from %s to %s seconds, not %s", SecondsText(kMinDurationMs).c_str(),
        SecondsText(kMaxDurationMs).c_str(), SecondsText(out.DurationMs).c_str()));
  }
  if (out.FadeMs > out.DurationMs / 2) {
    throw ESettingsError(
        FormatText("--fade must be from 0 to %s seconds (half the duration of %s), not %s",
                   SecondsText(out.DurationMs / 2).c_str(), SecondsText(out.DurationMs).c_str(),
                   SecondsText(out.FadeMs).c_str()));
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
    whole = std::min<std::uint64_t>(whole * 10 + static_cast<unsigned>(text[i] - '0'), kCap);
    digits = true;
  }
  std::uint64_t fraction = 0;  // in tenths of milliseconds, 4 places
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::uint64_t scale = 1000;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      fraction += static_cast<unsigned>(text[i] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits || i != text.size()) return std::nullopt;
  const std::uint64_t ms = std::min<std::uint64_t>(whole * 1000 + (fraction + 5) / 10, kCap);
  return static_cast<std::uint32_t>(ms);
}

std::string SecondsText(std::uint32_t milliseconds) {
  std::string text = FormatText("%u.%03u", milliseconds / 1000, milliseconds % 1000);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

TShowSettings TakeSettingsOptions(std::vector<std::string>& arguments) {
  TShowSettings settings;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--shuffle" || argument == "--no-shuffle") {
      settings.Shuffle = argument == "--shuffle";
      continue;
    }
    static const char* const kValued[] = {"--duration", "--fade", "--placement", "--caption",
                                          "--monitors"};
    std::string option;
    std::optional<std::string> value;
    for (const char* name : kValued) {
      const std::size_t length = std::strlen(name);
      if (argument == name) {
        option = name;
        if (i + 1 >= arguments.size()) {
          throw ESettingsError(FormatText("%s needs a value", name));
        }
        value = arguments[++i];
      } else if (argument.size() > length && argument.compare(0, length, name) == 0 &&
                 argument[length] == '=') {
        option = name;
        value = argument.substr(length + 1);
      }
      if (value) break;
    }
    if (!value) {
      rest.push_back(argument);
    } else if (option == "--duration") {
      settings.DurationMs = DurationValue(*value);
    } else if (option == "--fade") {
      settings.FadeMs = FadeValue(*value);
    } else if (option == "--placement") {
      settings.Placement = NamedValue<TPlacement>(option, *value, kPlacementNames);
    } else if (option == "--caption") {
      settings.Caption = NamedValue<TCaption>(option, *value, kCaptionNames);
    } else {
      settings.Monitors = NamedValue<TMonitors>(option, *value, kMonitorsNames);
    }
  }
  arguments = std::move(rest);
  return settings;
}

std::string DescribeSettings(const TShowSettings& settings) {
  const auto line = [](const char* name, const std::string& value, bool set) {
    return FormatText("%s: %s%s\n", name, value.c_str(), set ? "" : " (default)");
  };
  std::string out;
  out += line("duration", SecondsText(settings.DurationMs.value_or(kDefaultDurationMs)),
              settings.DurationMs.has_value());
  out += line("fade", SecondsText(settings.FadeMs.value_or(0)), settings.FadeMs.has_value());
  out += line(
      "placement",
      settings.Placement ? PlacementName(*settings.Placement) : "natural (fit in a host's window)",
      settings.Placement.has_value());
  out += line("shuffle", settings.Shuffle.value_or(false) ? "on" : "off",
              settings.Shuffle.has_value());
  out += line("caption", CaptionName(settings.Caption.value_or(TCaption::None)),
              settings.Caption.has_value());
  out += line("monitors", MonitorsName(settings.Monitors.value_or(TMonitors::Same)),
              settings.Monitors.has_value());
  return out;
}

}  // namespace ssaver
