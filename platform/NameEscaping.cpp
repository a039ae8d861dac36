#include "platform/NameEscaping.h"

#include <cstdint>

#include "platform/Format.h"
#include "platform/Utf8.h"

namespace ssaver {

namespace {

// Characters that change the order or the lines of what follows them on a
// terminal: the bidirectional marks, embeddings, overrides and isolates,
// and the line and paragraph separators.
bool ReordersText(std::uint32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void AppendEscaped(std::string& out, unsigned char byte) {
  out += FormatText("\\x%02X", static_cast<unsigned>(byte));
}

std::string Escape(std::string_view name, bool backslash) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const TUtf8Char c = DecodeUtf8At(name, i);
    const std::uint32_t codePoint = c.codePoint;
    const std::size_t length = c.length;
    const bool control = codePoint < 0x20 || codePoint == 0x7F ||
                         (codePoint >= 0x80 && codePoint < 0xA0) || ReordersText(codePoint);
    if (!c.valid) {
      AppendEscaped(out, static_cast<unsigned char>(name[i]));
      ++i;
    } else if (control) {
      for (std::size_t k = 0; k < length; ++k)
        AppendEscaped(out, static_cast<unsigned char>(name[i + k]));
      i += length;
    } else if (backslash && codePoint == '\\') {
      out += "\\\\";
      ++i;
    } else {
      out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string EscapeName(std::string_view name) {
  return Escape(name, true);
}

std::string EscapeText(std::string_view text) {
  return Escape(text, false);
}

}  // namespace ssaver
