/*
 * Tells a result either as a Qt message box or as one escaped text line on a stream. Show makes a
 * QApplication only when none exists yet, so an application made for the open dialog is reused,
 * and it reports false when no desktop opens. Report falls back to the printed line whenever Show
 * fails.
 */
#include "report.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "desktop.h"
#include "transcript_line.h"

namespace encoder {

namespace {

// Shows the box on the desktop; false when no display can be reached.
bool Show(const Box& box) {
  // Static because QApplication keeps argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "qrs2qrx";
  static char* argv[] = {name, nullptr};
  // The open dialog may have made the application already.
  std::unique_ptr<QApplication> app;
  if (!qApp) {
    desktop::ChoosePlatform(false);
    app = std::make_unique<QApplication>(argc, argv);
    if (!desktop::OpenedOnDesktop()) {
      std::fputs("qrs2qrx: no display, running headless\n", stderr);
      return false;
    }
  }
  QApplication::processEvents();
  // Box text separates lines by CR; the message box needs LF.
  QString text = QString::fromUtf8(box.text).replace(QChar('\r'), QChar('\n'));
  auto icon = box.style == kIconStop ? QMessageBox::Critical : QMessageBox::Information;
  QMessageBox message(icon, QString::fromUtf8(box.title), text, QMessageBox::Ok);
  message.exec();
  return true;
}

}  // namespace

std::string BoxLine(const Box& box) {
  return "box\t" + std::to_string(box.style) + "\t" + transcript::EscapeField(box.title) + "\t" + transcript::EscapeField(box.text);
}

void Report(const Box& box, bool headless, std::FILE* stream) {
  if (!headless && Show(box)) return;
  std::string line = BoxLine(box) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace encoder
