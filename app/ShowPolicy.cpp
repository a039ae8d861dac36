#include "app/ShowPolicy.h"

#include "app/HostWindowChoice.h"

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

TShowPolicy ChooseShowPolicy(std::vector<std::string> arguments, const char* hostVariable) {
  TShowPolicy policy;
  policy.CommandLine = TakeSettingsOptions(arguments);
  // What the command line says alone must hold already.
  ResolveSettings(policy.CommandLine, TPlacement::Natural);
  if (const auto window = ChooseHostWindow(arguments, hostVariable)) {
    policy.Run = TRunPolicy::InHostWindow(*window);
    policy.Slideshow = true;
  } else {
    policy.Slideshow = IsSlideshowMode(arguments);
  }
  return policy;
}

}  // namespace ssaver
