// The Qt side of the desktop, built apart as the module libquorel-qt.so and loaded
// at the first window, text or file dialog: a run that needs none of them starts
// without Qt.
#pragma once
#include <memory>

#include "desktop_host.h"
#include "graphics/glyph_source.h"

namespace quorel {

class QtPlatform {
 public:
  virtual ~QtPlatform() = default;
  // Makes the application once: offscreen when headless, else on the desktop when
  // it can be reached. True when it is on a desktop.
  virtual bool Open(int& argc, char** argv, bool headless) = 0;
  // Destroys the application (only a build that checks for leaks does).
  virtual void Close() = 0;
  // The window and its boxes; after Open on a desktop.
  virtual std::unique_ptr<DesktopHost> MakeWindowHost(Pages& pages) = 0;
  // The installed fonts' glyphs; after Open.
  virtual GlyphSource& Glyphs() = 0;
};

}  // namespace quorel

// The module's one entry.
extern "C" quorel::QtPlatform* quorel_qt_platform();
