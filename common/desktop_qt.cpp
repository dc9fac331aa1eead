/*
 * Picks the Qt platform plugin and hides Qt's non-fatal platform-plugin messages while it starts.
 * ChoosePlatform must run before QGuiApplication exists, and OpenedOnDesktop after it;
 * OpenedOnDesktop puts back the earlier message handler.
 */
#include "desktop.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace desktop {

namespace {

QtMessageHandler passOn = nullptr;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

void HoldBackPlatformMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg && context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  passOn(type, context, text);
}

}  // namespace

void ChoosePlatform(bool headless) {
  if (headless) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return;
  }
  if (!IsSet("QT_QPA_PLATFORM")) {
    QByteArray platforms;
    // The list names only the displays the environment offers and ends in offscreen, which Qt
    // tries in turn.
    if (IsSet("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (IsSet("DISPLAY")) platforms += "xcb;";
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
  }
  passOn = qInstallMessageHandler(HoldBackPlatformMessages);
}

bool OpenedOnDesktop() {
  if (passOn) qInstallMessageHandler(passOn);
  passOn = nullptr;
  return QGuiApplication::platformName() != "offscreen";
}

}  // namespace desktop
