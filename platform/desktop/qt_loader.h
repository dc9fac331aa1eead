// Qt's side of the desktop as the program sees it: the module loaded, and its
// application made, at the first window or text.
#pragma once
#include "qt_platform.h"

namespace quorel {

class QtLoader {
 public:
  QtLoader(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  ~QtLoader();
  QtLoader(const QtLoader&) = delete;
  QtLoader& operator=(const QtLoader&) = delete;

  // The platform with its application made, offscreen when the first caller is
  // headless; null when the module cannot be loaded (said on standard error).
  QtPlatform* Open(bool headless);
  // True when the application opened on a desktop.
  bool OnDesktop() const { return onDesktop_; }

 private:
  int& argc_;
  char** argv_;
  QtPlatform* platform_ = nullptr;
  bool tried_ = false;
  bool onDesktop_ = false;
};

// The installed fonts' glyphs through the Qt module, loaded at the first text.
// Without the module the run ends there, with status 1.
class LazyGlyphSource : public GlyphSource {
 public:
  explicit LazyGlyphSource(QtLoader& qt) : qt_(qt) {}
  LineMetrics Metrics(const FontSpec& font) override { return Source().Metrics(font); }
  Glyph Render(const FontSpec& font, char32_t character) override { return Source().Render(font, character); }

 private:
  GlyphSource& Source();

  QtLoader& qt_;
};

}  // namespace quorel
