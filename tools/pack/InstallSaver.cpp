#include "tools/pack/InstallSaver.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "archive/Pelican.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"
#include "platform/PrivateFile.h"
#include "platform/Streams.h"
#include "tools/common/NameEscaping.h"
#include "tools/common/ToolSupport.h"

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

// The program an entry of the list runs: the entry less its "-" (disabled),
// its "visual:" and its "quoted name", up to the first blank.
std::string EntryProgram(std::string entry) {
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
  return entry.substr(0, entry.find_first_of(" \t"));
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

TProgramsEdit AddXScreenSaverProgram(const std::string& file, const std::string& program,
                                     const std::string& arguments) {
  const std::string entry = kEntryIndent + program + " " + arguments + kEntryEnd;
  std::vector<std::string> lines = SplitLines(file);
  std::size_t first = 0;
  while (first < lines.size() && !IsProgramsLine(lines[first])) ++first;

  TProgramsEdit edit;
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
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = value.find("\\n", start);
    if (EntryProgram(value.substr(start, end == std::string::npos ? end : end - start)) ==
        program) {
      edit.text = file;
      return edit;
    }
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

int InstallSaver(const std::vector<std::string>& words) {
  if (words.size() != 1 || words[0].empty() || words[0][0] == '-') {
    throw UsageError("install-saver needs exactly one SHOW");
  }
  namespace fs = std::filesystem;
  const std::string show = fs::absolute(fs::path(words[0])).lexically_normal().string();
  const std::string shown = EscapeName(show);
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

  const std::string home = HomeDirectory();
  if (home.empty()) throw Exception("Cannot register the show: the home folder is not known");
  const std::string resources = home + "/.xscreensaver";
  std::string before;
  if (fs::exists(resources, error)) {
    TFileStream in(resources, FileOpen::Read, FileShare::DenyNone);
    before.resize(static_cast<std::size_t>(in.Size()));
    before.resize(
        static_cast<std::size_t>(in.Read(before.data(), static_cast<std::int64_t>(before.size()))));
  }
  const TProgramsEdit edit = AddXScreenSaverProgram(before, ShellQuote(show), "--root");
  if (!edit.changed) {
    std::printf("%s is already in the programs of %s\n", shown.c_str(), resources.c_str());
    return kExitOk;
  }
  if (!before.empty()) {
    TOutputFile backup(resources + ".bak");
    backup.Stream().WriteBuffer(before.data(), static_cast<std::int64_t>(before.size()));
    backup.Commit(false);
  }
  TOutputFile out(resources);
  out.Stream().WriteBuffer(edit.text.data(), static_cast<std::int64_t>(edit.text.size()));
  out.Commit(false);
  std::printf("Added %s to the programs of %s%s\n", shown.c_str(), resources.c_str(),
              before.empty() ? "" : (" (previous file kept as " + resources + ".bak)").c_str());
  return kExitOk;
}

}  // namespace ssaver::tools
