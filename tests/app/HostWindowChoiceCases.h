// Runs tables of command lines and variables through ChooseHostWindow, for
// the tests of each platform's host rules.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/HostWindowChoice.h"

namespace ssaver {

// Table rows pair command-line arguments and a variable with the expected outcome, and two loops
// feed each row to ChooseHostWindow, one comparing the returned window, the other the error
// raised.
struct HostWindowCase {
  std::vector<std::string> arguments;
  const char* variable;  // nullptr: unset
  std::optional<THostWindowId> window;
};

struct RefusedHostWindowCase {
  std::vector<std::string> arguments;
  const char* variable;
  // Compared for equality with the error's whole message, so a partial text fails.
  const char* message;
};

inline std::string Describe(const std::vector<std::string>& arguments, const char* variable) {
  // Null must be replaced before it is appended to a string; an empty variable shows as nothing
  // after the space.
  return testing::PrintToString(arguments) + " " + (variable ? variable : "(unset)");
}

inline void ExpectChosen(std::span<const HostWindowCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.arguments, c.variable));
    EXPECT_EQ(ChooseHostWindow(c.arguments, c.variable), c.window);
  }
}

inline void ExpectRefused(std::span<const RefusedHostWindowCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.arguments, c.variable));
    try {
      ChooseHostWindow(c.arguments, c.variable);
      // Reached only when nothing was thrown; the failure is non-fatal, so later rows still run.
      ADD_FAILURE() << "not refused";
    } catch (const EHostWindowError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

}  // namespace ssaver
