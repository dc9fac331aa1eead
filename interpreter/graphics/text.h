// Printed text: characters from a glyph source, kept once rendered, placed on a
// page in one colour.
#pragma once
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "graphics/glyph_source.h"
#include "graphics/image.h"
#include "language/value.h"

namespace quorel {

// The glyphs of the fonts in use, each rendered once. Rendering is slow and a
// frame of a game prints the same few characters again and again.
class GlyphCache {
 public:
  explicit GlyphCache(GlyphSource& source) : source_(source) {}
  const LineMetrics& Metrics(const FontSpec& font);
  const Glyph& Find(const FontSpec& font, char32_t character);

 private:
  struct Face {
    FontSpec font;
    LineMetrics metrics;
    std::unordered_map<char32_t, Glyph> glyphs;
  };
  Face& FaceOf(const FontSpec& font);

  GlyphSource& source_;
  std::vector<Face> faces_;  // the most recently used first
  size_t maskBytes_ = 0;
};

// A tab moves the pen to the next multiple of this many pixels from where the text began.
constexpr int kTabStop = 80;

// Draws `text` with the top-left corner of its line at (x, y); only covered pixels
// change. Returns the area that may have changed.
Rect DrawText(Image& image, GlyphCache& glyphs, const FontSpec& font, int x, int y, std::u16string_view text,
              Pixel colour);

}  // namespace quorel
