/*
 * Builds the table of string format numbers as text, one row for each registered format class,
 * followed by fixed rows for -1 and 0, which are written out here.
 */
#include "tools/codec/FormatNumbersHelp.h"

#include "platform/Format.h"
#include "protection/StringFormats.h"

namespace ssaver::tools {

std::string StringFormatNumbersHelp() {
  std::string text = "String formats:\n";
  for (TStringFormatClass kind : RegisteredStringFormats()) {
    text += FormatText("  %-6d %s\n", kind->FormatNumber(), kind->DisplayName().c_str());
  }
  text += FormatText("  %-6d the default format (%d)\n", -1, DefaultFormatNumber);
  text += FormatText("  %-6d none: the output is empty\n", 0);
  return text;
}

}  // namespace ssaver::tools
