#include "report.h"

#include <QApplication>
#include <QMessageBox>

#include "transcript_line.h"

namespace encoder {

namespace {

void Show(const Box& box) {
  int argc = 1;
  char name[] = "qrs2qrx";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::processEvents();
  QString text = QString::fromUtf8(box.text).replace(QChar('\r'), QChar('\n'));
  auto icon = box.style == kIconStop ? QMessageBox::Critical : QMessageBox::Information;
  QMessageBox message(icon, QString::fromUtf8(box.title), text, QMessageBox::Ok);
  message.exec();
}

}  // namespace

std::string BoxLine(const Box& box) {
  return "box\t" + std::to_string(box.style) + "\t" + transcript::EscapeField(box.title) + "\t" + transcript::EscapeField(box.text);
}

void Report(const Box& box, bool headless, std::FILE* stream) {
  if (!headless) return Show(box);
  std::string line = BoxLine(box) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace encoder
