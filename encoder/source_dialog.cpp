/*
 * Opens the Qt application on the desktop and asks for a .qrs script through an open dialog in the
 * program's folder; ChooseSource needs the application that OpenDesktop makes.
 */
#include "source_dialog.h"

#include <QApplication>

#include "desktop.h"
#include "filedialog.h"

namespace encoder {

std::unique_ptr<QApplication> OpenDesktop(int& argc, char** argv) {
  desktop::ChoosePlatform(false);
  auto app = std::make_unique<QApplication>(argc, argv);
  if (!desktop::OpenedOnDesktop()) return nullptr;
  return app;
}

std::string ChooseSource() {
  QString folder = QCoreApplication::applicationDirPath() + "/";
  std::u16string path = filedialog::ShowOpenDialog(
      nullptr, u"Quorelスクリプトファイル(*qrs)|*.qrs", folder.toStdU16String());
  return QString::fromStdU16String(path).toStdString();
}

}  // namespace encoder
