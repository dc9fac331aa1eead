// Where the characters of printed text come from. A platform renders single
// characters; placing, colouring and clipping them is the engine's work (text.h).
#pragma once
#include <cstdint>
#include <vector>

#include "language/value.h"

namespace quorel {

// A font as a page holds it: the face as the script names it, the size in points.
struct FontSpec {
  Text face;
  int points = 9;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// The font's height in pixels at 96 dots per inch, at least one pixel.
int PixelSize(int points);

struct LineMetrics {
  int ascent = 0;      // baseline below the top of a line
  int lineHeight = 0;  // distance from one line to the next
};

// One character: which pixels it covers, placed relative to the pen, which
// stands on the baseline where the character starts.
struct Glyph {
  int left = 0;    // the mask's first column, right of the pen
  int top = 0;     // the mask's first row, below the baseline (negative: above)
  int width = 0;   // mask size in pixels; 0 for a character that covers nothing
  int height = 0;
  std::vector<uint8_t> mask;  // width * height bytes, row by row: 1 covered, 0 not
  int advance = 0;            // how far the pen moves on
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual LineMetrics Metrics(const FontSpec& font) = 0;
  virtual Glyph Render(const FontSpec& font, char32_t character) = 0;
};

}  // namespace quorel
