/*
 * Draws a line of text straight into a region's pixels, glyph by glyph. DrawTextInto decodes the
 * UTF-8 with CodePoints, then goes over the whole text once per pass, and Blend lays each glyph
 * over the pixels with the pass's offset, colour and strength. The font is opened once and shared
 * by every call, and its size and glyph slot change as text is drawn, so calls must not overlap.
 */
#include "toolkit/TextDrawing.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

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
    // Will point into match, so the face has to be opened before match is destroyed below. A
    // failure leaves face_ null, which DrawTextInto reports as no font.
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

// Code points of UTF-8 text; a byte that starts no valid sequence is U+FFFD.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // The lead byte gives its low bits and each following byte six more: 0xC3 0xA9 starts as 3 and
    // becomes 3 * 64 + 0x29 = 233, U+00E9.
    char32_t cp = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      valid = (c >> 6) == 2;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so decoding picks up again at the next: E2 82 41 gives two
      // U+FFFD and then 'A'.
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<std::size_t>(length);
    }
  }
  return out;
}

// Lays one rendered glyph's coverage over the region in a colour.
void Blend(const TRgbView& region, const FT_Bitmap& bitmap, std::int32_t left, std::int32_t top,
           std::uint8_t colour, unsigned strength) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const std::int32_t y = top + static_cast<std::int32_t>(row);
    if (y < 0 || y >= region.Height) continue;
    // The pitch may be wider than the row, or negative; the signed cast keeps the product right
    // then.
    const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const std::int32_t x = left + static_cast<std::int32_t>(column);
      if (x < 0 || x >= region.Width) continue;
      // Full coverage at strength 200 gives a = 255 * 200 / 256 = 199, so black over 255 leaves
      // 56; strength 256 reaches 255 and replaces the pixel.
      const unsigned a = coverage[column] * strength / 256;
      std::uint8_t* p = region.Row(y) + static_cast<std::size_t>(x) * 3;
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>((p[c] * (255 - a) + colour * a) / 255);
    }
  }
}

}  // namespace

bool DrawTextInto(const TRgbView& region, std::int32_t x, std::int32_t y, std::int32_t height,
                  const std::string& text) {
  static const TCaptionFont font;
  FT_Face face = font.Face();
  if (face == nullptr) return false;
  if (region.Empty() || height <= 0) return true;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height));
  // The ascender is in 64ths of a pixel, hence the shift. The extra pixel here and in the pen
  // leaves room for the outline passes shifted up and left by one.
  const std::int32_t baseline =
      y + 1 + static_cast<std::int32_t>(face->size->metrics.ascender >> 6);
  // The dark outline and shadow first, under all the letters; then the light letters.
  struct Pass {
    std::int32_t dx, dy;
    std::uint8_t colour;
    unsigned strength;
  };
  static constexpr Pass kPasses[] = {{-1, 0, 0, 200}, {1, 0, 0, 200}, {0, -1, 0, 200},
                                     {0, 1, 0, 200},  {2, 2, 0, 160}, {0, 0, 240, 256}};
  const std::vector<char32_t> codePoints = CodePoints(text);
  for (const Pass& pass : kPasses) {
    std::int32_t pen = x + 1;
    for (const char32_t cp : codePoints) {
      if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot glyph = face->glyph;
      if (glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        Blend(region, glyph->bitmap, pen + glyph->bitmap_left + pass.dx,
              baseline - glyph->bitmap_top + pass.dy, pass.colour, pass.strength);
      }
      pen += static_cast<std::int32_t>(glyph->advance.x >> 6);
      if (pen >= region.Width) break;
    }
  }
  return true;
}

}  // namespace ssaver
