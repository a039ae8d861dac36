// Which window the settings dialog's preview hands the show: "/p HWND" and
// "/p:HWND" as the dialog writes them; every other run mode has no host.
#include "tests/app/HostWindowChoiceCases.h"

namespace ssaver {
namespace {

TEST(HostWindowChoice, ThePreviewsCommandLines) {
  const HostWindowCase cases[] = {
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
      {{"/P:4294967295"}, "0x5", 4294967295},
  };
  ExpectChosen(cases);
}

TEST(HostWindowChoice, PreviewHandlesThatAreNoWindowAreRefused) {
  const RefusedHostWindowCase cases[] = {
      {{"/p"}, nullptr, "/p needs a window id"},
      {{"/p", "window"}, nullptr, "/p is not a window id: \"window\""},
      {{"/p", "0"}, nullptr, "/p is not a window id: \"0\""},
      {{"/p", "-5"}, nullptr, "/p is not a window id: \"-5\""},
      {{"/p:"}, nullptr, "/p is not a window id: \"\""},
      {{"/P:12x"}, nullptr, "/P is not a window id: \"12x\""},
      // Windows reads only a handle's low 32 bits: a larger one is another window's.
      {{"/P:987654321012"}, nullptr, "/P is not a window id: \"987654321012\""},
  };
  ExpectRefused(cases);
}

}  // namespace
}  // namespace ssaver
