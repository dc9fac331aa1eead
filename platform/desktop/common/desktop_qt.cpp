/*
 * Chooses Qt's platform plugin before the QApplication exists and hides Qt's platform warnings
 * while it tries them. ChoosePlatform sets QT_QPA_PLATFORM and puts HoldBackPlatformMessages in
 * front of the former handler, kept in passOn. OpenedOnDesktop must come next, once the
 * application exists, to restore that handler.
 */
#include "desktop.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

QtMessageHandler passOn = nullptr;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

void HoldBackPlatformMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Drops only non-fatal messages whose category starts with "qt.qpa", such as "qt.qpa.xcb". Fatal
  // messages and all other categories go on to the former handler.
  if (type != QtFatalMsg && context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  passOn(type, context, text);
}

// Qt wants a private runtime folder; without XDG_RUNTIME_DIR it makes /tmp/runtime-UID
// itself and says so on standard error. Name that folder when it is ours alone.
void EnsureRuntimeFolder() {
  if (IsSet("XDG_RUNTIME_DIR")) return;
  std::string folder = "/tmp/runtime-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
      (info.st_mode & 0777) == 0700)
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

void ChoosePlatform(bool headless) {
  EnsureRuntimeFolder();
  if (headless) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return;
  }
  if (!IsSet("QT_QPA_PLATFORM")) {
    QByteArray platforms;
    if (IsSet("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (IsSet("DISPLAY")) platforms += "xcb;";
    // With both displays set, Qt tries Wayland, then X11, then offscreen: "wayland;xcb;offscreen".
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
