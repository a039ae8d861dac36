// install-saver --host mate: MATE's screen saver lists the XDG entries in
// share/applications/screensavers and runs the program an entry's Exec names
// only from its own folders of savers, so the show goes there under the name
// the entry runs.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/Exception.h"
#include "platform/FileInfo.h"
#include "platform/Format.h"
#include "platform/NameEscaping.h"
#include "platform/OutputFile.h"
#include "platform/Streams.h"
#include "tools/common/ToolSupport.h"
#include "tools/pack/HostProgram.h"
#include "tools/pack/InstallSaver.h"
#include "tools/pack/MateEntry.h"

namespace ssaver::tools {

namespace {

namespace fs = std::filesystem;

// The entry's file name gives its theme's name: screensavers-ssaver.
constexpr const char* kEntryName = "ssaver.desktop";
constexpr const char* kTheme = "['screensavers-ssaver']";
// The name its Exec line runs.
constexpr const char* kProgramName = "ssaver-show";

// The gsettings commands that choose the show, as words and as a user types them.
const std::vector<std::vector<std::string>> kChoice = {
    {"gsettings", "set", "org.mate.screensaver", "mode", "'single'"},
    {"gsettings", "set", "org.mate.screensaver", "themes", kTheme}};
constexpr const char* kChoiceTyped =
    "gsettings set org.mate.screensaver mode 'single' && "
    "gsettings set org.mate.screensaver themes \"['screensavers-ssaver']\"";

void WriteFile(const std::string& path, const std::string& bytes) {
  TOutputFile out(path);
  out.Stream().WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  out.Commit(false);
}

}  // namespace

int InstallMateSaver(const std::vector<std::string>& words, const std::string* prefix,
                     bool select) {
  const std::string show = CheckedShow(words);
  const std::string shown = EscapeText(show);
  const std::string root =
      prefix ? fs::absolute(fs::path(*prefix)).lexically_normal().string() : std::string("/usr");
  const std::string savers = (fs::path(root) / "lib/mate-screensaver/mate-screensaver").string();
  const std::string entries = (fs::path(root) / "share/applications/screensavers").string();
  const auto refuse = [&](const std::string& reason) {
    return Exception("Cannot install " + shown + " for MATE: " + reason);
  };
  for (const std::string& folder : {savers, entries}) {
    if (prefix) {
      // A packager's tree: the folders are made as the package will have them.
      std::error_code error;
      fs::create_directories(folder, error);
      if (error) throw refuse("cannot make " + EscapeText(folder) + ": " + error.message());
    } else if (GetFileInfo(folder).kind != FileKind::Directory) {
      throw refuse(EscapeText(folder) + " does not exist (is mate-screensaver installed?)");
    }
    if (::access(folder.c_str(), W_OK) != 0) {
      throw refuse(EscapeText(folder) + " is not writable (run it as root, or give --prefix DIR)");
    }
  }

  const std::string program = savers + "/" + kProgramName;
  if (!SameFile(show, program)) {
    TFileStream in(show, FileOpen::Read, FileShare::DenyNone);
    TOutputFile out(program);
    out.Stream().CopyFrom(in, in.Size());
    out.Commit(true);
  }
  const std::string entry = entries + "/" + kEntryName;
  // An entry of the same text (the package's) is left as it is.
  bool entryThere = false;
  if (GetFileInfo(entry).kind == FileKind::Regular) {
    TFileStream in(entry, FileOpen::Read, FileShare::DenyNone);
    entryThere = ReadToEnd(in) == kMateEntry;
  }
  if (!entryThere) WriteFile(entry, kMateEntry);
  // MATE runs savers as the user who is logged in, whoever installs them.
  std::error_code ignored;
  fs::permissions(program, fs::perms(0755), ignored);
  if (!entryThere) fs::permissions(entry, fs::perms(0644), ignored);

  std::string said = "Installed " + shown + " for MATE as " + EscapeText(program) +
                     (entryThere ? " (its entry " : " with the entry ") + EscapeText(entry) +
                     (entryThere ? " was there)" : "");
  if (!select) {
    said += "; choose it with: " + std::string(kChoiceTyped) + "\n";
    WriteAllStdout(said.data(), said.size());
    return kExitOk;
  }
  for (const std::vector<std::string>& command : kChoice) {
    const std::optional<TProgramRun> run = RunHostProgram(command, false, 30);
    if (!run || run->status != 0) {
      said += "\n";
      WriteAllStdout(said.data(), said.size());
      std::string typed;
      for (const std::string& word : command) typed += (typed.empty() ? "" : " ") + word;
      throw Exception(FormatText("Cannot select the show for MATE: %s %s", typed.c_str(),
                                 !run ? "could not be started" : "failed"));
    }
  }
  said += "; selected it (gsettings: org.mate.screensaver mode 'single', themes " +
          std::string(kTheme) + ")\n";
  WriteAllStdout(said.data(), said.size());
  return kExitOk;
}

}  // namespace ssaver::tools
