/*
 * Sends page 0 to the canvas only when it has been marked changed, and gets text glyphs and line
 * metrics from the page's fonts, asking the page to load a font's characters when they are not
 * ready yet.
 */
#include "web_screen.h"

#include <cstdlib>
#include <string>

#include "cp932.h"
#include "graphics/font_names.h"

extern "C" {
void quorel_js_present(const void* pixels, int width, int height);
int quorel_js_font_ready(const char* family, int character);
void quorel_js_load_font(const char* family, int character);
void quorel_js_font_metrics(const char* family, int pixels, int bold, int italic, int* out);
int* quorel_js_glyph(const char* family, int pixels, int bold, int italic, int character);
}

namespace quorel {

void WebScreen::RepaintNow(const Rect&) {
  dirty_ = true;
  Present();
}

void WebScreen::Present() {
  // Any repaint request only marks the page; the pixels are sent once, here.
  if (!dirty_) return;
  dirty_ = false;
  const Image& page = pages_.ImageOf(0);
  // A null page clears the flag without sending anything.
  if (!page.Null()) quorel_js_present(page.Data(), page.Width(), page.Height());
}

namespace {

// The web font of a face as scripts name it, with what draws the character loaded
// before its first use (0: the common characters).
std::string FamilyOf(const FontSpec& font, char32_t character) {
  std::string family = cp932::toUtf8(InstalledFace(font.face));
  int code = static_cast<int>(character);
  if (!quorel_js_font_ready(family.c_str(), code)) quorel_js_load_font(family.c_str(), code);
  return family;
}

}  // namespace

LineMetrics WebGlyphSource::Metrics(const FontSpec& font) {
  int out[2] = {0, 0};
  // Metrics ask with character 0, so the common characters are the ones loaded.
  quorel_js_font_metrics(FamilyOf(font, 0).c_str(), PixelSize(font.points), font.bold, font.italic, out);
  return LineMetrics{out[0], out[1]};
}

Glyph WebGlyphSource::Render(const FontSpec& font, char32_t character) {
  int* drawn = quorel_js_glyph(FamilyOf(font, character).c_str(), PixelSize(font.points), font.bold, font.italic,
                               static_cast<int>(character));
  Glyph glyph;
  // Without a drawing from the page the glyph stays empty.
  if (!drawn) return glyph;
  glyph.left = drawn[0];
  glyph.top = drawn[1];
  glyph.width = drawn[2];
  glyph.height = drawn[3];
  glyph.advance = drawn[4];
  glyph.mask.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
  for (size_t i = 0; i < glyph.mask.size(); ++i) glyph.mask[i] = static_cast<uint8_t>(drawn[5 + i]);
  std::free(drawn);
  return glyph;
}

}  // namespace quorel
