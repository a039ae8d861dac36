// Which window the settings dialog's preview hands the show: "/p HWND" and
// "/p:HWND" as the dialog writes them; every other run mode has no host.
#include "app/HostWindowChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ssaver {
namespace {

TEST(HostWindowChoice, ThePreviewsCommandLines) {
  const struct {
    std::vector<std::string> arguments;
    const char* variable;
    std::optional<THostWindowId> window;
  } cases[] = {
      // The run modes of a saver on its own: no host.
      {{}, nullptr, std::nullopt},
      {{"/s"}, nullptr, std::nullopt},
      {{"/c"}, nullptr, std::nullopt},
      {{"/c:1234"}, nullptr, std::nullopt},
      {{"/pp", "5"}, nullptr, std::nullopt},
      {{"/s", "/p", "5"}, nullptr, std::nullopt},
      // The variable of the X hosts means nothing here.
      {{}, "0x600008", std::nullopt},
      // The preview, in either spelling, letter case and switch character.
      {{"/p", "1234"}, nullptr, 1234},
      {{"/P", "1234"}, nullptr, 1234},
      {{"-p", "66090"}, nullptr, 66090},
      {{"/p:1234"}, nullptr, 1234},
      {{"/P:987654321012"}, "0x5", 987654321012},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + " " + (c.variable ? c.variable : "(unset)"));
    EXPECT_EQ(ChooseHostWindow(c.arguments, c.variable), c.window);
  }
}

TEST(HostWindowChoice, PreviewHandlesThatAreNoWindowAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"/p"}, "/p needs a window id"},
      {{"/p", "window"}, "/p is not a window id: \"window\""},
      {{"/p", "0"}, "/p is not a window id: \"0\""},
      {{"/p", "-5"}, "/p is not a window id: \"-5\""},
      {{"/p:"}, "/p is not a window id: \"\""},
      {{"/P:12x"}, "/P is not a window id: \"12x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ChooseHostWindow(c.arguments, nullptr);
      ADD_FAILURE() << "not refused";
    } catch (const EHostWindowError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace ssaver
