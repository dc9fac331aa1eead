// quorel-node's glyph source: the IPA fonts' files rasterized with stb_truetype,
// one bit deep. Line metrics follow the hinted font's rounding (ascent and descent
// each rounded up to whole pixels), so that print positions match the desktop's.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "graphics/glyph_source.h"

namespace quorel {

class FontFileGlyphs : public GlyphSource {
 public:
  FontFileGlyphs();
  ~FontFileGlyphs() override;
  LineMetrics Metrics(const FontSpec& font) override;
  Glyph Render(const FontSpec& font, char32_t character) override;

 private:
  struct Face;
  Face* FaceOf(const FontSpec& font);
  std::map<std::string, std::unique_ptr<Face>> faces_;  // by installed family
};

}  // namespace quorel
