#include "tools/pack/InstallSaver.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "archive/Pelican.h"
#include "platform/EditLock.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/NameEscaping.h"
#include "platform/OutputFile.h"
#include "platform/PrivateFile.h"
#include "platform/Streams.h"
#include "tools/common/ToolSupport.h"
#include "tools/pack/HostProgram.h"

namespace ssaver::tools {

namespace {

// The resource file's lines, each without its line break.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool ContinuesOnNextLine(const std::string& line) {
  std::size_t backslashes = 0;
  for (auto it = line.rbegin(); it != line.rend() && *it == '\\'; ++it) ++backslashes;
  return backslashes % 2 == 1;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsProgramsLine(const std::string& line) {
  const std::string trimmed = Trim(line);
  return trimmed.rfind("programs:", 0) == 0 || trimmed.rfind("*programs:", 0) == 0;
}

// The first word of a command as the shell reads it: quotes removed, up to
// the first blank outside quotes. Nothing when a quote is left open.
std::optional<std::string> FirstShellWord(const std::string& command) {
  std::string word;
  char quote = 0;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < command.size() &&
                 std::string_view("\\\"$`").find(command[i + 1]) != std::string_view::npos) {
        word += command[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t') {
      break;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else {
      word += c;
    }
  }
  if (quote != 0) return std::nullopt;
  return word;
}

// The program an entry of the list runs, as the daemon reads the entry: less
// its "-" (disabled), its "visual:" (any word that ends in a colon before a
// blank or a quote, also inside a path) and its "quoted name"; then the
// command's first word as the shell reads it.
std::optional<std::string> EntryProgram(std::string entry) {
  entry = Trim(entry);
  if (!entry.empty() && entry[0] == '-') entry = Trim(entry.substr(1));
  const std::size_t colon = entry.find(':');
  if (colon != std::string::npos && entry.find_first_of(" \t\"'") > colon) {
    entry = Trim(entry.substr(colon + 1));
  }
  if (!entry.empty() && entry[0] == '"') {
    const std::size_t close = entry.find('"', 1);
    entry = close == std::string::npos ? std::string() : Trim(entry.substr(close + 1));
  }
  return FirstShellWord(entry);
}

enum class TResourceFile { Missing, Regular, DanglingLink, Other };

TResourceFile ResourceFileKind(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status link = fs::symlink_status(path, error);
  if (!fs::exists(link)) return TResourceFile::Missing;
  const fs::file_status target = fs::status(path, error);
  if (fs::is_symlink(link) && !fs::exists(target)) return TResourceFile::DanglingLink;
  return fs::is_regular_file(target) ? TResourceFile::Regular : TResourceFile::Other;
}

constexpr const char* kEntryIndent = "\t\t\t\t";
constexpr const char* kEntryEnd = "\t\t\t    \\n";

}  // namespace

std::string ShellQuote(const std::string& word) {
  bool plain = !word.empty();
  for (const char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._+-,:@%=").find(c) != std::string_view::npos;
    plain = plain && safe;
  }
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string XScreenSaverCommand(const std::string& program, const std::string& arguments) {
  const std::string command = ShellQuote(program) + " " + arguments;
  // The daemon takes a first word with a colon in it for a visual's name,
  // quoted or not; once a visual is named the rest is the command.
  return program.find(':') == std::string::npos ? command : "default: " + command;
}

TProgramsEdit AddXScreenSaverProgram(const std::string& file, const std::string& program,
                                     const std::string& arguments) {
  const std::string entry = kEntryIndent + XScreenSaverCommand(program, arguments) + kEntryEnd;
  std::vector<std::string> lines = SplitLines(file);
  std::size_t first = 0;
  while (first < lines.size() && !IsProgramsLine(lines[first])) ++first;

  TProgramsEdit edit;
  edit.index = 0;
  if (first == lines.size()) {
    // No list yet: one of ours, after everything else.
    edit.text = file;
    if (!edit.text.empty() && edit.text.back() != '\n') edit.text += '\n';
    if (file.empty())
      edit.text += "# XScreenSaver preferences; the list below was started by ssaver-pack.\n";
    edit.text += "programs:\t\t\t\t\t\t\t\t      \\\n" + entry + "\n";
    edit.changed = true;
    return edit;
  }

  std::size_t last = first;
  while (last + 1 < lines.size() && ContinuesOnNextLine(lines[last])) ++last;
  // The list's value, entries separated by "\n".
  std::string value;
  for (std::size_t i = first; i <= last; ++i) {
    std::string part = i == first ? lines[i].substr(lines[i].find(':') + 1) : lines[i];
    if (ContinuesOnNextLine(part)) part.pop_back();
    value += part;
  }
  // The daemon numbers the entries from 0, disabled ones too; blank ones
  // (after the last "\n") are no entries.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = value.find("\\n", start);
    const std::string entry = value.substr(start, end == std::string::npos ? end : end - start);
    if (EntryProgram(entry) == program) {
      edit.text = file;
      return edit;
    }
    if (!Trim(entry).empty()) ++edit.index;
    if (end == std::string::npos) break;
    start = end + 2;
  }

  // Close the list's last line so that one more entry may follow it.
  std::string& tail = lines[last];
  if (ContinuesOnNextLine(tail)) {
    // A list whose last line still continues (the file ends there).
  } else if (last == first && Trim(tail.substr(tail.find(':') + 1)).empty()) {
    tail += "\t\\";
  } else {
    while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t')) tail.pop_back();
    const bool endsEntry = tail.size() >= 2 && tail.compare(tail.size() - 2, 2, "\\n") == 0;
    tail += endsEntry ? "\\" : " \\n\\";
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, entry);
  for (const std::string& line : lines) edit.text += line + "\n";
  edit.changed = true;
  return edit;
}

TProgramsEdit SelectXScreenSaverProgram(const std::string& file, std::size_t index) {
  const std::string wanted[][2] = {{"mode", "one"}, {"selected", std::to_string(index)}};
  std::vector<std::string> lines = SplitLines(file);
  bool found[2] = {false, false};
  TProgramsEdit edit;
  edit.index = index;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A logical line: this one and those it continues on.
    std::size_t last = i;
    while (last + 1 < lines.size() && ContinuesOnNextLine(lines[last])) ++last;
    const std::string trimmed = Trim(lines[i]);
    const std::size_t colon = trimmed.find(':');
    const std::string name =
        colon == std::string::npos
            ? std::string()
            : trimmed.substr(trimmed[0] == '*' ? 1 : 0, colon - (trimmed[0] == '*' ? 1 : 0));
    for (int k = 0; k < 2; ++k) {
      if (name != wanted[k][0]) continue;
      found[k] = true;
      std::string value;
      for (std::size_t j = i; j <= last; ++j) {
        std::string part = j == i ? trimmed.substr(colon + 1) : lines[j];
        if (ContinuesOnNextLine(part)) part.pop_back();
        value += part;
      }
      if (Trim(value) == wanted[k][1]) continue;
      lines[i] = wanted[k][0] + ":\t" + (k == 0 ? "\t" : "") + wanted[k][1];
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
      last = i;
      edit.changed = true;
    }
    i = last;
  }
  for (const std::string& line : lines) edit.text += line + "\n";
  for (int k = 0; k < 2; ++k) {
    if (found[k]) continue;
    edit.text += wanted[k][0] + ":\t" + (k == 0 ? "\t" : "") + wanted[k][1] + "\n";
    edit.changed = true;
  }
  if (!edit.changed) edit.text = file;
  return edit;
}

std::string CheckedShow(const std::vector<std::string>& words) {
  if (words.size() != 1 || words[0].empty() || words[0][0] == '-') {
    throw UsageError("install-saver needs exactly one SHOW");
  }
  namespace fs = std::filesystem;
  const std::string show = fs::absolute(fs::path(words[0])).lexically_normal().string();
  const std::string shown = EscapeText(show);
  for (const char c : show) {
    // The resource file reads "\" as an escape and a line break ends an entry.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f) {
      throw Exception(FormatText(
          "Cannot register %s: its path holds a backslash or a control character", shown.c_str()));
    }
  }
  std::error_code error;
  if (!fs::is_regular_file(show, error)) {
    throw Exception(FormatText("Cannot register %s: it is not a regular file", shown.c_str()));
  }
  if (::access(show.c_str(), X_OK) != 0) {
    throw Exception(FormatText("Cannot register %s: it is not executable", shown.c_str()));
  }
  TExtractFromEXE reader;
  reader.ExeFileName = show;
  reader.LoadCatalogue();
  if (reader.FileList().Count() == 0) {
    throw Exception(FormatText("Cannot register %s: it shows no pictures", shown.c_str()));
  }
  return show;
}

int InstallSaver(const std::vector<std::string>& words, bool select) {
  const std::string show = CheckedShow(words);
  const std::string shown = EscapeText(show);

  const std::string home = HomeDirectory();
  if (home.empty()) throw Exception("Cannot register the show: the home folder is not known");
  const std::string resources = home + "/.xscreensaver";
  const std::string backup = resources + ".bak";
  std::unique_ptr<TEditLock> lock;
  std::string before;
  switch (ResourceFileKind(resources)) {
    case TResourceFile::Missing:
      break;
    case TResourceFile::Regular: {
      // A second install-saver waits for this one's edit instead of losing it.
      lock = std::make_unique<TEditLock>(resources, [&] {
        const std::string line = "waiting for another edit of " + EscapeText(resources) + " to end";
        std::fprintf(stderr, "ssaver-pack: %s\n", line.c_str());
      });
      TFileStream in(resources, FileOpen::Read, FileShare::DenyNone);
      before = ReadToEnd(in);
      break;
    }
    case TResourceFile::DanglingLink:
      // Writing would make a file wherever the link points, or replace the link.
      throw Exception(FormatText("Cannot register %s: %s is a link to a file that does not exist",
                                 show.c_str(), resources.c_str()));
    case TResourceFile::Other:
      // A FIFO would keep us waiting for a writer; /dev/null would swallow the list.
      throw Exception(FormatText("Cannot register %s: %s is not a regular file", show.c_str(),
                                 resources.c_str()));
  }
  const TProgramsEdit added = AddXScreenSaverProgram(before, show, "--root");
  const TProgramsEdit chosen = select ? SelectXScreenSaverProgram(added.text, added.index) : added;
  const bool changed = added.changed || chosen.changed;
  if (changed) {
    if (!before.empty()) {
      TOutputFile copy(backup);
      copy.Stream().WriteBuffer(before.data(), static_cast<std::int64_t>(before.size()));
      copy.Commit(false);
    }
    TOutputFile out(resources);
    out.Stream().WriteBuffer(chosen.text.data(), static_cast<std::int64_t>(chosen.text.size()));
    out.Commit(false);
  }
  lock.reset();

  std::string said;
  const std::string kept = before.empty() || !changed ? "" : "; the previous file is " + backup;
  const std::string selection = FormatText("(mode: one, selected: %zu)", added.index);
  if (!select) {
    said =
        added.changed
            ? FormatText("Added %s to the programs of %s%s\n", shown.c_str(), resources.c_str(),
                         before.empty() ? "" : (" (previous file kept as " + backup + ")").c_str())
            : FormatText("%s is already in the programs of %s\n", shown.c_str(), resources.c_str());
  } else if (added.changed) {
    said = FormatText("Added %s to the programs of %s and selected it %s%s\n", shown.c_str(),
                      resources.c_str(), selection.c_str(), kept.c_str());
  } else if (chosen.changed) {
    said = FormatText("%s is already in the programs of %s; selected it %s%s\n", shown.c_str(),
                      resources.c_str(), selection.c_str(), kept.c_str());
  } else {
    said = FormatText("%s is already in the programs of %s and selected %s\n", shown.c_str(),
                      resources.c_str(), selection.c_str());
  }
  // A running daemon notices a changed file and reads it afresh before it
  // next blanks the screen; it is neither started nor restarted here.
  if (changed) {
    const std::optional<TProgramRun> daemon =
        RunHostProgram({"xscreensaver-command", "-version"}, true, 10);
    if (daemon && daemon->status == 0) {
      std::string version = Trim(daemon->out.substr(0, daemon->out.find('\n')));
      if (version.empty()) version = "XScreenSaver";
      said += "The running daemon (" + EscapeText(version) + ") reads the new " + resources +
              " when it next blanks the screen\n";
    }
  }
  WriteAllStdout(said.data(), said.size());
  return kExitOk;
}

}  // namespace ssaver::tools
