/*
 * Renders a line of text into a coverage mask of its own size, without colours or target pixels.
 * RenderTextMask works in two steps, because the width is known only once the glyphs have been
 * measured: it first copies each glyph's coverage with its place, then sizes the mask and merges
 * the copies into it. The font stays open between calls and its size and glyph slot change as text
 * is rendered, so calls must not overlap.
 */
#include "toolkit/TextDrawing.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "platform/Utf8.h"

namespace ssaver {

namespace {

// The font, found and opened on first use and kept for the process's life.
class TCaptionFont {
 public:
  TCaptionFont() {
    if (FT_Init_FreeType(&library_) != 0) return;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:weight=bold"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    // Points into match once found, so the face is opened before match goes; a null face_ makes
    // RenderTextMask answer nothing.
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      if (FT_New_Face(library_, reinterpret_cast<const char*>(file), 0, &face_) != 0) {
        face_ = nullptr;
      }
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
  }
  ~TCaptionFont() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FT_Face Face() const noexcept { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

std::optional<TTextMask> RenderTextMask(const std::string& text, std::int32_t height,
                                        std::int32_t maxWidth) {
  static const TCaptionFont font;
  FT_Face face = font.Face();
  if (face == nullptr) return std::nullopt;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height));
  const auto ascender = static_cast<std::int32_t>(face->size->metrics.ascender >> 6);
  // FreeType's descender is negative below the baseline and the shift rounds down, so the depth
  // rounds up: -300 becomes -5, then 5.
  const auto descender = static_cast<std::int32_t>(-(face->size->metrics.descender >> 6));
  // The glyphs' coverage as rendered, then laid side by side.
  struct Glyph {
    std::int32_t left, top, width, rows;
    std::vector<std::uint8_t> coverage;
  };
  std::vector<Glyph> glyphs;
  std::int32_t pen = 0;
  for (const char32_t cp : DecodeUtf8(text)) {
    if (pen >= maxWidth) break;
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      Glyph glyph{pen + slot->bitmap_left,
                  ascender - slot->bitmap_top,
                  static_cast<std::int32_t>(bitmap.width),
                  static_cast<std::int32_t>(bitmap.rows),
                  {}};
      // The next FT_Load_Char overwrites the slot's bitmap, so the rows are copied now, packed
      // without the pitch's padding.
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        glyph.coverage.insert(glyph.coverage.end(), line, line + bitmap.width);
      }
      glyphs.push_back(std::move(glyph));
    }
    pen += static_cast<std::int32_t>(slot->advance.x >> 6);
  }
  TTextMask mask;
  // The last glyph may run past maxWidth and is cut there: a pen at 130 with a maxWidth of 120
  // gives 120. maxWidth must not be negative.
  mask.Width = std::clamp(pen, 0, maxWidth);
  mask.Height = ascender + descender;
  mask.Coverage.assign(static_cast<std::size_t>(mask.Width) * std::max(mask.Height, 0), 0);
  for (const Glyph& glyph : glyphs) {
    for (std::int32_t row = 0; row < glyph.rows; ++row) {
      const std::int32_t y = glyph.top + row;
      if (y < 0 || y >= mask.Height) continue;
      for (std::int32_t column = 0; column < glyph.width; ++column) {
        const std::int32_t x = glyph.left + column;
        if (x < 0 || x >= mask.Width) continue;
        std::uint8_t& cell = mask.Coverage[static_cast<std::size_t>(y) * mask.Width + x];
        // Neighbouring glyphs may overlap; the larger value wins, so 200 over 100 stays 200 where
        // a sum would not fit a byte.
        cell = std::max(cell, glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column]);
      }
    }
  }
  return mask;
}

}  // namespace ssaver
