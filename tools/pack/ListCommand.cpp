// list: the names of a show's entries, and with --long how each is stored.
#include "archive/Pelican.h"
#include "platform/Format.h"
#include "platform/NameEscaping.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"

namespace ssaver::tools {
namespace {

// "?" for a size that is not known.
std::string SizeText(std::optional<std::int64_t> size) {
  // The cast fits the argument to %lld, since std::int64_t is plain long on some platforms.
  return size ? FormatText("%lld", static_cast<long long>(*size)) : std::string("?");
}

// The listing is gathered in one string and written at the end, so an exception from loading the
// catalogue leaves standard output without a partial list.
int RunList(const CommandArguments& arguments) {
  if (arguments.Operands().size() != 1) throw UsageError("list needs exactly one FILE");
  TExtractFromEXE reader;
  reader.ExeFileName = arguments.Operands()[0];
  reader.LoadCatalogue();
  const TFileList& catalogue = reader.FileList();

  const bool wide = arguments.Has("long");
  std::string text;
  if (wide) text += FormatText("%-5s %10s %10s  %s\n", "FLAGS", "STORED", "SIZE", "NAME");
  for (std::int32_t i = 0; i < catalogue.Count(); ++i) {
    const TFileEntry& entry = catalogue[i];
    if (wide) {
      // A data block outside the archive shows neither size.
      std::optional<std::int64_t> stored;
      std::optional<std::int64_t> extracted;
      // A failed header read throws before either assignment, so both sizes stay empty and print
      // as "?", and the loop goes on to the next entry. Only EReadError is absorbed here; another
      // exception ends the command.
      try {
        const TDataBlockHeader header = reader.ReadDataBlockHeader(entry);
        stored = header.StoredSize;
        extracted = entry.ExtractedSize(header);
      } catch (const EReadError&) {
      }
      // The closing 0 makes this a C string for %s: an encrypted entry that is not compressed
      // gives "e-", one that is neither gives "--".
      const char flags[3] = {entry.IsEncrypted() ? 'e' : '-', entry.Compression ? 'z' : '-', 0};
      text += FormatText("%-5s %10s %10s  ", flags, SizeText(stored).c_str(),
                         SizeText(extracted).c_str());
    }
    // Escaping keeps a name that holds a line break on one line of output.
    text += EscapeName(entry.Name);
    text += '\n';
  }
  WriteAllStdout(text.data(), text.size());
  return kExitOk;
}

constexpr CommandOption kOptions[] = {{"long", false}};

const ToolCommand kListCommand{
    .name = "list",
    .summary = nullptr,
    .help = R"(list      Prints the names of FILE's entries, one per line, in catalogue
          order. Control characters, bytes that are not UTF-8 and
          backslashes are shown escaped (\xHH, \\).
  --long       columns FLAGS (e: encrypted, z: compressed), STORED (bytes
               stored), SIZE (bytes the entry extracts to, as the archive
               records it) before each name; "?" where the entry's data
               block lies outside the archive.

)",
    .options = kOptions,
    .run = RunList,
    .usage = "  ssaver-pack list [--long] FILE\n",
    .order = kListHelpOrder,
};

// Must stay below kListCommand: objects in one file are initialised in the order they are defined.
const ToolCommandRegistration kRegistration{kListCommand};

}  // namespace
}  // namespace ssaver::tools
