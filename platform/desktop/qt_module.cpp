// The entry of libquorel-qt.so: the application, the window host and the glyphs.
#include <QApplication>
#include <QIcon>

#include "desktop.h"
#include "qt_glyph_source.h"
#include "qt_host.h"
#include "qt_platform.h"

namespace quorel {

namespace {

class QtModule : public QtPlatform {
 public:
  bool Open(int& argc, char** argv, bool headless) override {
    if (!app_) {
      desktop::ChoosePlatform(headless);
      app_ = new QApplication(argc, argv);
      // The installed icon and menu entry, so that the desktop shows the window as quorel.
      QGuiApplication::setDesktopFileName(QStringLiteral("quorel"));
      QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorel")));
      onDesktop_ = desktop::OpenedOnDesktop();
    }
    return onDesktop_;
  }

  void Close() override {
    delete app_;
    app_ = nullptr;
  }

  std::unique_ptr<DesktopHost> MakeWindowHost(Pages& pages) override { return std::make_unique<QtHost>(pages); }

  GlyphSource& Glyphs() override { return glyphs_; }

 private:
  QApplication* app_ = nullptr;
  bool onDesktop_ = false;
  QtGlyphSource glyphs_;
};

}  // namespace

}  // namespace quorel

extern "C" quorel::QtPlatform* quorel_qt_platform() {
  static quorel::QtModule module;
  return &module;
}
