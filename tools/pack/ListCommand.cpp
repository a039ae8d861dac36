// list: the names of a show's entries, and with --long how each is stored.
#include <algorithm>

#include "archive/PLComp.h"
#include "archive/Pelican.h"
#include "platform/Format.h"
#include "tools/common/NameEscaping.h"
#include "tools/common/ToolCommand.h"
#include "tools/pack/PackTool.h"

namespace ssaver::tools {
namespace {

std::string SizeText(bool known, std::int64_t value) {
  return known ? FormatText("%lld", static_cast<long long>(value)) : std::string("?");
}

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
      bool known = true;
      TDataBlockHeader header;
      try {
        header = reader.ReadDataBlockHeader(entry);
      } catch (const EReadError&) {
        known = false;
      }
      std::int64_t size = header.StoredSize;
      bool sizeKnown = known;
      if (entry.Compression != 0) {
        // What extraction gives: nothing for a size of 0 or less; a size
        // past the inflation limit is refused.
        size = std::max<std::int64_t>(header.UncompressedSize, 0);
        sizeKnown = known && header.UncompressedSize <= kMaxInflatedEntrySize;
      } else if (entry.IsEncrypted()) {
        // The encrypted password marker follows the body.
        size -= 4;
        sizeKnown = known && size >= 0;
      }
      const char flags[3] = {entry.IsEncrypted() ? 'e' : '-', entry.Compression ? 'z' : '-', 0};
      text += FormatText("%-5s %10s %10s  ", flags, SizeText(known, header.StoredSize).c_str(),
                         SizeText(sizeKnown, size).c_str());
    }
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

const ToolCommandRegistration kRegistration{kListCommand};

}  // namespace
}  // namespace ssaver::tools
