// The base a show is bound onto: the order of the places looked at, the
// message when none holds one, and bind --for as a user runs it, with a copy
// of ssaver-pack in a folder of the test's own.
#include "tools/pack/ShowBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

namespace fs = std::filesystem;
using namespace ssaver::testing;

// The lists and messages below expect this path, and the bind test also probes it on the machine
// it runs on.
const std::string kInstalledWindowsBase = "/usr/share/ssaver/windows/ssaver.scr";

// Names must match exactly: another letter case, a shortened form and the empty string are
// refused. ToolPlatform() is expected to be Linux, so the test holds for a Linux build.
TEST(ShowBase, PlatformsByName) {
  EXPECT_EQ(ShowPlatformNamed("linux"), TShowPlatform::Linux);
  EXPECT_EQ(ShowPlatformNamed("windows"), TShowPlatform::Windows);
  EXPECT_EQ(ToolPlatform(), TShowPlatform::Linux);
  for (const char* name : {"Windows", "win", "", "macos"}) {
    SCOPED_TRACE(name);
    try {
      ShowPlatformNamed(name);
      // ADD_FAILURE records the failure without leaving the test, so the remaining names are still
      // tried.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()),
                "--for takes linux or windows, not \"" + std::string(name) + "\"");
    }
  }
}

// Beside the tool first, named as the build and the zip name the bases; then,
// for Windows on Linux, where the Debian package puts it.
TEST(ShowBase, PlacesBesideTheToolComeFirst) {
  EXPECT_EQ(BasePlaces(TShowPlatform::Linux, "/opt/t"), std::vector<std::string>{"/opt/t/ssaver"});
  EXPECT_EQ(BasePlaces(TShowPlatform::Windows, "/opt/t"),
            (std::vector<std::string>{"/opt/t/ssaver.scr", kInstalledWindowsBase}));
  // The tool in the package's folder of the base: that place once.
  EXPECT_EQ(BasePlaces(TShowPlatform::Windows, "/usr/share/ssaver/windows"),
            std::vector<std::string>{kInstalledWindowsBase});
}

TEST(ShowBase, TheFirstFileWinsAndNoneNamesEveryPlace) {
  const ScratchFolder scratch;
  const std::string first = scratch.Write("first", "1"), second = scratch.Write("second", "2");
  const std::string missing = scratch.File("missing"), folder = scratch.File("folder");
  // A folder exists but is no file, so a search that asked only whether the path exists would
  // wrongly stop at it.
  fs::create_directory(folder);
  EXPECT_EQ(FirstBase(TShowPlatform::Windows, {first, second}), first);
  // The list's order decides: missing and folder are passed over, and second wins although first
  // exists too.
  EXPECT_EQ(FirstBase(TShowPlatform::Windows, {missing, folder, second, first}), second);

  // One place stands alone, two are joined by "and", three take a comma before the last pair. The
  // ending about --base is common to the cases, so it is added at the comparison.
  const struct {
    TShowPlatform platform;
    std::vector<std::string> places;
    std::string message;
  } cases[] = {
      {TShowPlatform::Linux, {missing}, "no Linux base found (looked for " + missing + ")"},
      {TShowPlatform::Windows,
       {missing, folder},
       "no Windows base found (looked for " + missing + " and " + folder + ")"},
      {TShowPlatform::Windows,
       {missing, folder, "/x"},
       "no Windows base found (looked for " + missing + ", " + folder + " and /x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      FirstBase(c.platform, c.places);
      ADD_FAILURE() << "found a base";
    } catch (const Exception& error) {
      EXPECT_EQ(std::string(error.what()), c.message + "; use --base EXE");
    }
  }
}

// The first bytes of the two program formats, and a tail that tells files apart.
std::string ElfImage(const std::string& tail) {
  // The literal is split because a hex escape takes in every hex digit after it, and the E of ELF
  // is one. 7 bytes and 57 zeros make 64, the size of a 64-bit ELF header, so the tail starts at
  // offset 64.
  return std::string(
             "\x7F"
             "ELF\x02\x01\x01",
             7) +
         std::string(57, '\0') + tail;
}
std::string PeImage(const std::string& tail) {
  // 2 bytes of "MZ" and 0x3A zeros reach offset 0x3C, where the format keeps the little-endian
  // offset of the PE header. It holds 0x40, the first byte after this field. The explicit length 4
  // keeps the zeros that would otherwise end the string.
  std::string image = "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0", 4);
  return image + std::string("PE\0\0", 4) + std::string(20, '\0') + tail;
}

TEST(ShowBase, ExecutableFormatsByTheirFirstBytes) {
  const ScratchFolder scratch;
  const std::string pe = PeImage("x");
  std::string lfaneFar = pe;
  // The offset becomes 0x7F, that is 127, while the image has only 64 + 4 + 20 + 1 = 89 bytes.
  lfaneFar[0x3C] = '\x7F';  // the PE header past the file's end
  std::string wrongSignature = pe;
  // The signature starts at 0x40, so this turns "PE" into "PX" and leaves the offset valid.
  wrongSignature[0x41] = 'X';
  // "MZ alone" is long enough to hold the header offset, but that offset is zero and leads back to
  // "MZ", which is no PE signature.
  const struct {
    const char* what;
    std::string bytes;
    TExecutableFormat format;
  } cases[] = {
      {"ELF", ElfImage("x"), TExecutableFormat::Elf},
      {"PE", pe, TExecutableFormat::Pe},
      {"empty", "", TExecutableFormat::None},
      {"text", "#!/bin/sh\necho not a program\n", TExecutableFormat::None},
      {"MZ alone", "MZ" + std::string(100, '\0'), TExecutableFormat::None},
      {"PE header past the end", lfaneFar, TExecutableFormat::None},
      {"PE signature wrong", wrongSignature, TExecutableFormat::None},
      {"ELF cut",
       "\x7F"
       "EL",
       TExecutableFormat::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExecutableFormatOf(scratch.Write("file", c.bytes)), c.format);
  }
}

// bind with a copy of the tool whose folder the test fills.
TEST(ShowBase, BindTakesTheBaseOfThePlatformItIsFor) {
  // tools holds the copied program and the bases beside it; work is the folder the program runs
  // in, so the relative names show, moon.jpg, other and any resolve there.
  const ScratchFolder tools, work, io;
  const std::string pack = tools.File("ssaver-pack");
  // The search starts beside the tool, so a copy in an otherwise empty folder keeps bases in the
  // build folder from being found.
  fs::copy_file(SSAVER_PACK_PATH, pack);
  const char* sources = std::getenv("SSAVER_SOURCE_DIR");
  // An ASSERT ends the test here; a path built from a null pointer on the next line would be
  // undefined behaviour.
  ASSERT_NE(sources, nullptr) << "SSAVER_SOURCE_DIR must name the source tree";
  fs::copy_file(fs::path(sources) / "samples/moon.jpg", work.Path() / "moon.jpg");
  const auto bind = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {"bind", "--output", "show"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("moon.jpg");
    return RunProgram(pack, args, io.Path(), {}, work.Path());
  };
  // A show begins with the bytes of its base. The images of one format share their header bytes,
  // so it is the tail, such as "linux base" or "other", that proves which one was taken.
  const auto boundOnto = [&](const std::string& base) {
    return work.Read("show").compare(0, base.size(), base) == 0;
  };

  const bool packageInstalled = fs::exists(kInstalledWindowsBase);
  // With the package installed the search would succeed at its second place, so this failure can
  // be expected only without it.
  if (!packageInstalled) {
    const RunResult none = bind({"--for", "windows"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "ssaver-pack: no Windows base found (looked for " +
                            tools.File("ssaver.scr") + " and " + kInstalledWindowsBase +
                            "); use --base EXE\n");
    EXPECT_FALSE(fs::exists(work.File("show")));
  }
  // Without --for the show is for Linux, and the message names the single place looked at.
  const RunResult noLinux = bind({});
  EXPECT_EQ(noLinux.status, 1);
  EXPECT_EQ(noLinux.err, "ssaver-pack: no Linux base found (looked for " + tools.File("ssaver") +
                             "); use --base EXE\n");

  // A base found for a platform, or named with --for, must be a program of
  // that platform; one named with --base alone may be any file.
  const std::string linuxBase = ElfImage("linux base"), windowsBase = PeImage("windows base");
  const std::string otherPe = PeImage("other"), otherElf = ElfImage("other");
  // Even an empty file ends the search and is then refused for its format. The checks that no show
  // was written rely on no bind having succeeded yet, so these runs must stay ahead of the
  // successful ones.
  for (const std::string& wrong : {std::string(), std::string("text"), windowsBase}) {
    tools.Write("ssaver", wrong);
    const RunResult run = bind({});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "ssaver-pack: " + tools.File("ssaver") +
                  " is not a Linux executable (ELF): a show for Linux is bound onto one\n");
    EXPECT_FALSE(fs::exists(work.File("show")));
  }
  // The message names the file beside the tool even where the package is installed: a wrong format
  // there is an error, not a reason to try the next place.
  for (const std::string& wrong : {std::string(), linuxBase}) {
    tools.Write("ssaver.scr", wrong);
    const RunResult run = bind({"--for", "windows"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ssaver-pack: " + tools.File("ssaver.scr") +
                           " is not a Windows executable (PE): a show for Windows is bound onto "
                           "one\n");
    EXPECT_FALSE(fs::exists(work.File("show")));
  }
  work.Write("other", otherElf);
  // The base is named in the message just as it was given, without its folder.
  const RunResult named = bind({"--for", "windows", "--base", "other"});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err,
            "ssaver-pack: other is not a Windows executable (PE): a show for Windows is bound "
            "onto one\n");

  // From here on both bases have the right format, and other changes from ELF to PE to suit --for
  // windows.
  tools.Write("ssaver", linuxBase);
  tools.Write("ssaver.scr", windowsBase);
  work.Write("other", otherPe);
  work.Write("any", "any file");
  // The last case names plain text with --base alone, which succeeds because no platform was asked
  // for.
  const struct {
    std::vector<std::string> options;
    std::string base;
  } cases[] = {
      {{}, linuxBase},
      {{"--for", "linux"}, linuxBase},
      {{"--for", "windows"}, windowsBase},
      {{"--for", "windows", "--base", "other"}, otherPe},
      {{"--base", "any"}, "any file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    const RunResult run = bind(c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(boundOnto(c.base));
  }
  work.Write("other", otherElf);
  // The options also work in the other order. The show left by the last case began with "any
  // file", so the prefix check proves that this run wrote a new one.
  EXPECT_EQ(bind({"--base", "other", "--for", "linux"}).status, 0);
  EXPECT_TRUE(boundOnto(otherElf));
  // A bad platform name is a usage error, with status 2 instead of 1, and is refused even though
  // --base makes a search needless.
  const RunResult bad = bind({"--for", "mac", "--base", "other"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--for takes linux or windows, not \"mac\""), std::string::npos)
      << bad.err;
}

}  // namespace
}  // namespace ssaver::tools
