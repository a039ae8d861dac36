// Which window a host hands the show: the hosts' command lines and their
// variable, in the forms they write them.
#include "tests/app/HostWindowChoiceCases.h"

namespace ssaver {
namespace {

TEST(HostWindowChoice, HostsCommandLinesAndVariable) {
  const HostWindowCase cases[] = {
      // Started by hand: no host.
      {{}, nullptr, std::nullopt},
      {{"/s"}, nullptr, std::nullopt},
      {{"-root"}, nullptr, std::nullopt},
      {{"--root"}, "", std::nullopt},
      // A daemon (hex) and a lock screen (decimal) name the window in the variable.
      {{"--root"}, "0x600008", 0x600008},
      {{"-root"}, "4194305", 4194305},
      {{}, "0X1a", 0x1a},
      {{}, "0xFFFFFFFF", 0xFFFFFFFF},
      {{}, "4294967295", 0xFFFFFFFF},
      // A preview names it on the command line too; the command line wins.
      {{"--root", "--window-id", "0x200003"}, "0x600008", 0x200003},
      {{"-window-id", "77"}, nullptr, 77},
      {{"--window-id=0x2a"}, "5", 0x2a},
      {{"--window-id", "1", "--window-id", "2"}, nullptr, 2},
  };
  ExpectChosen(cases);
}

TEST(HostWindowChoice, IdsThatAreNoWindowAreRefusedNamingTheirSource) {
  const RefusedHostWindowCase cases[] = {
      {{}, "window", "XSCREENSAVER_WINDOW is not a window id: \"window\""},
      {{}, "0x60000g", "XSCREENSAVER_WINDOW is not a window id: \"0x60000g\""},
      {{}, "0", "XSCREENSAVER_WINDOW is not a window id: \"0\""},
      {{}, "-5", "XSCREENSAVER_WINDOW is not a window id: \"-5\""},
      {{}, " 5", "XSCREENSAVER_WINDOW is not a window id: \" 5\""},
      {{},
       "99999999999999999999999",
       "XSCREENSAVER_WINDOW is not a window id: \"99999999999999999999999\""},
      {{"--window-id", ""}, "0x5", "--window-id is not a window id: \"\""},
      // Ids past 32 bits would be cut into another window's.
      {{"--window-id", "0x100200004"}, nullptr, "--window-id is not a window id: \"0x100200004\""},
      {{"--window-id=4294967296"}, nullptr, "--window-id is not a window id: \"4294967296\""},
      {{}, "0x100000000", "XSCREENSAVER_WINDOW is not a window id: \"0x100000000\""},
      {{"--window-id"}, nullptr, "--window-id needs a window id"},
      {{"-window-id"}, nullptr, "-window-id needs a window id"},
  };
  ExpectRefused(cases);
}

}  // namespace
}  // namespace ssaver
