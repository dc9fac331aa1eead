// The desktop's glyphs: the installed Japanese faces through Qt, one bit a pixel.
#pragma once
#include <QFont>
#include <QRect>

#include "graphics/glyph_source.h"

namespace quorel {

class QtGlyphSource : public GlyphSource {
 public:
  LineMetrics Metrics(const FontSpec& font) override;
  Glyph Render(const FontSpec& font, char32_t character) override;

  // The Qt font for a page's font: the face mapped to an installed one, no smoothing.
  static QFont FontFor(const FontSpec& font);

  // The canvas a character is drawn on, relative to the pen on the baseline: the
  // ink the font claims and the pen's way, with room to spare, and never further
  // than a few heights from the pen.
  static QRect CanvasFor(const QRect& ink, int advance, int pixelSize, bool italic);
};

}  // namespace quorel
