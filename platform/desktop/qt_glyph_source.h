// The desktop's glyphs: the installed Japanese faces through Qt, one bit a pixel.
#pragma once
#include <QFont>

#include "graphics/glyph_source.h"

namespace quorel {

class QtGlyphSource : public GlyphSource {
 public:
  LineMetrics Metrics(const FontSpec& font) override;
  Glyph Render(const FontSpec& font, char32_t character) override;

  // The Qt font for a page's font: the face mapped to an installed one, no smoothing.
  static QFont FontFor(const FontSpec& font);
};

}  // namespace quorel
