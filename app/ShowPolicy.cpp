/*
 * Turns the command line and the host variable's value into one TShowPolicy. The settings' options
 * are taken out of a copy of the arguments first, what remains is offered to ChooseHostWindow, and
 * only without a host window does IsSlideshowMode judge it. A settings error is kept in the policy
 * instead of raised, so the window choice still runs and decides where the error is reported.
 */
#include "app/ShowPolicy.h"

#include "app/HostWindowChoice.h"
#include "platform/Format.h"

namespace ssaver {

bool IsSlideshowMode(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return true;
  if (arguments.size() != 1) return false;
  std::string argument = arguments[0];
  for (char& c : argument) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return argument == "/s" || argument == "s" || argument == "-s";
}

namespace {

// The switch that "--NAME" turns off ("--no-shuffle"); nullptr for none.
const TSettingRow* SwitchTurnedOffBy(const std::string& name) {
  for (const TSettingRow& row : SettingRows()) {
    if (row.Negated != nullptr && name == row.Negated) return &row;
  }
  return nullptr;
}

}  // namespace

TShowSettings TakeSettingsOptions(std::vector<std::string>& arguments) {
  TShowSettings settings;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.rfind("--", 0) != 0) {
      rest.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Both leading dashes are skipped, and '=' can stand at index 2 at the earliest, so the length
    // cannot wrap. "--duration=5" has it at index 10, which gives the 8 characters "duration".
    const std::string name =
        argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const TSettingRow* row = FindSettingRow(name);
    if (row != nullptr && row->Kind != TSettingKind::Switch) {
      std::string value;
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument is the value whatever it looks like, even one starting with "--"; the
        // increment keeps the loop from reading it again.
        value = arguments[++i];
      } else {
        throw ESettingsError(FormatText("--%s needs a value", row->Name));
      }
      row->Access.Set(settings, ParseSettingValue(*row, value));
      continue;
    }
    // A switch takes no value: "--shuffle=x" is no setting.
    if (equals == std::string::npos) {
      if (row != nullptr) {
        row->Access.Set(settings, 1);
        continue;
      }
      if (const TSettingRow* off = SwitchTurnedOffBy(name)) {
        off->Access.Set(settings, 0);
        continue;
      }
    }
    rest.push_back(argument);
  }
  // Reached only when no option raised, so a bad value leaves the caller's arguments as they were.
  arguments = std::move(rest);
  return settings;
}

TShowPolicy ChooseShowPolicy(const std::vector<std::string>& arguments, const char* hostVariable) {
  TShowPolicy policy;
  std::vector<std::string> rest = arguments;
  try {
    policy.CommandLine = TakeSettingsOptions(rest);
    // What the command line says alone must hold already.
    ResolveShow(false, {}, policy.CommandLine);
  } catch (const ESettingsError& error) {
    policy.SettingsError = error;
    policy.CommandLine = {};
    // The window choice gets the full command line again: rest has already lost its options when
    // ResolveShow is what raised.
    rest = arguments;
  }
  std::optional<THostWindowId> window;
  try {
    window = ChooseHostWindow(rest, hostVariable);
  } catch (const EHostWindowError&) {
    if (!policy.SettingsError) throw;
    // Meant for a host's window: the settings error goes to its log only.
    policy.Run.ReportsInBox = false;
    policy.Slideshow = false;
    return policy;
  }
  if (window) {
    policy.Run = TRunPolicy::InHostWindow(*window);
    policy.Slideshow = true;
  } else {
    policy.Slideshow = IsSlideshowMode(rest);
  }
  return policy;
}

}  // namespace ssaver
