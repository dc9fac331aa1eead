/*
 * Rasterizes text for quorel-node from the IPA font files. FaceOf reads and parses a family's file
 * once and caches it, and both Metrics and Render go through it, falling back to placeholder
 * metrics or an empty glyph when the file cannot be used. Render turns stb_truetype's coverage
 * into a one-bit mask and imitates bold and italic by widening and shearing the regular outline.
 */
#include "font_file_glyphs.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "cp932.h"
#include "graphics/font_names.h"

namespace quorel {

namespace {

// Any family other than the three named ones, an unknown face included, gets the proportional
// gothic file.
const char* FileOf(const std::string& family) {
  if (family == "IPAGothic") return "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  if (family == "IPAMincho") return "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
  if (family == "IPAPMincho") return "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf";
  return "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
}

// The whole file, read at once into memory of its size that nothing clears first
// (a font is several megabytes); empty when it cannot be read whole.
std::unique_ptr<unsigned char[]> ReadAll(const char* path) {
  std::unique_ptr<unsigned char[]> bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  // A failing seek or ftell gives -1 and an empty file gives 0, so neither gets a buffer.
  long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
    bytes.reset(new unsigned char[static_cast<size_t>(size)]);
    // A short read drops the buffer, so a caller never sees a partly filled font.
    if (std::fread(bytes.get(), 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) bytes.reset();
  }
  std::fclose(f);
  return bytes;
}

}  // namespace

struct FontFileGlyphs::Face {
  std::unique_ptr<unsigned char[]> bytes;
  stbtt_fontinfo info{};
  bool ok = false;
};

FontFileGlyphs::FontFileGlyphs() = default;
FontFileGlyphs::~FontFileGlyphs() = default;

FontFileGlyphs::Face* FontFileGlyphs::FaceOf(const FontSpec& font) {
  std::string family = cp932::toUtf8(InstalledFace(font.face));
  // The map makes an empty slot on first use; a face that failed stays cached with ok false, so
  // its file is not read again.
  auto& face = faces_[family];
  if (!face) {
    face = std::make_unique<Face>();
    face->bytes = ReadAll(FileOf(family));
    face->ok = face->bytes &&
               stbtt_InitFont(&face->info, face->bytes.get(), stbtt_GetFontOffsetForIndex(face->bytes.get(), 0));
  }
  return face->ok ? face.get() : nullptr;
}

LineMetrics FontFileGlyphs::Metrics(const FontSpec& font) {
  Face* face = FaceOf(font);
  int pixels = PixelSize(font.points);
  // Without a face both values are the pixel size.
  if (!face) return LineMetrics{pixels, pixels};
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(pixels));
  // Example: an ascent of 13.2 pixels rounds up to 14 and a descent of -3.1 to 4, so the line is
  // 18 pixels, or 19 for bold or italic.
  int up = static_cast<int>(std::ceil(ascent * scale)), down = static_cast<int>(std::ceil(-descent * scale));
  // The desktop's bold and italic, made from the regular face, take a line a pixel taller.
  return LineMetrics{up, up + down + (font.bold || font.italic ? 1 : 0)};
}

Glyph FontFileGlyphs::Render(const FontSpec& font, char32_t character) {
  Glyph glyph;
  Face* face = FaceOf(font);
  if (!face) return glyph;
  float scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(PixelSize(font.points)));
  int index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(character));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face->info, index, &advance, &bearing);
  glyph.advance = static_cast<int>(std::lround(advance * scale)) + (font.bold ? 1 : 0);
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&face->info, index, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  // An empty box, as for a space, leaves a glyph with only its advance.
  if (w <= 0 || h <= 0) return glyph;
  std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
  stbtt_MakeGlyphBitmap(&face->info, coverage.data(), w, h, w, scale, scale, index);
  // Bold is the outline drawn twice, a pixel apart; italic leans it one pixel in three.
  int lean = font.italic ? (h + 2) / 3 : 0;
  glyph.left = x0;
  glyph.top = y0;
  glyph.width = w + (font.bold ? 1 : 0) + lean;
  glyph.height = h;
  glyph.mask.assign(static_cast<size_t>(glyph.width) * h, 0);
  for (int y = 0; y < h; ++y) {
    // Upper rows shift further right: with h = 10, lean is 4, row 0 moves 3 pixels and row 9 none.
    int shift = font.italic ? (h - 1 - y) / 3 : 0;
    for (int x = 0; x < w; ++x) {
      // Coverage below half is dropped, which makes the mask one bit deep.
      if (coverage[static_cast<size_t>(y) * w + x] < 128) continue;
      uint8_t* row = glyph.mask.data() + static_cast<size_t>(y) * glyph.width;
      row[x + shift] = 1;
      if (font.bold) row[x + shift + 1] = 1;
    }
  }
  return glyph;
}

}  // namespace quorel
