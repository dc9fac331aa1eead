// Page 0 on the player page's canvas, and the characters of text drawn by the
// browser from the IPA fonts (shipped with the page as web fonts).
#pragma once
#include "graphics/glyph_source.h"
#include "graphics/pages.h"

namespace quorel {

// Page 0 reaches the canvas at the next event processing, or at once on a refresh.
class WebScreen : public PageView {
 public:
  explicit WebScreen(Pages& pages) : pages_(pages) {}
  void RepaintNow(const Rect& area) override;
  void ScheduleRepaint(const Rect& area) override { dirty_ = true; }
  void ResizeClient(int width, int height) override { dirty_ = true; }
  // Puts page 0 on the canvas when it changed since.
  void Present();

 private:
  Pages& pages_;
  bool dirty_ = true;
};

// The browser's canvas draws each character; it is kept one bit deep.
class WebGlyphSource : public GlyphSource {
 public:
  LineMetrics Metrics(const FontSpec& font) override;
  Glyph Render(const FontSpec& font, char32_t character) override;
};

}  // namespace quorel
