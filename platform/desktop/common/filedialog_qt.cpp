/*
 * Shows Qt's modal open and save dialogs for filters written as "Description|patterns|..." pairs.
 * ConvertFilter turns the bars into NULs and QtFilters splits on those into Qt's filter lines.
 * Show runs the dialog and returns the first chosen path, or empty text on cancel.
 */
#include <QFileDialog>
#include <QStringList>

#include "filedialog.h"

namespace filedialog {

namespace {

// "Description|pattern;pattern|..." as Qt's "Description (pattern pattern)" lines.
QStringList QtFilters(const std::u16string& filter) {
  QStringList items = QString::fromStdU16String(ConvertFilter(filter)).split(QChar(0));
  QStringList filters;
  // Items alternate between description and patterns, and a last description without a partner
  // gets empty patterns. For example, "Text|*.txt;*.log" gives "Text (*.txt *.log)".
  for (int i = 0; i < items.size(); i += 2) {
    QString patterns = i + 1 < items.size() ? items[i + 1] : QString();
    patterns.replace(';', ' ');
    filters << items[i] + " (" + patterns + ")";
  }
  return filters;
}

std::u16string Show(QWidget* owner, const std::u16string& filter, const std::u16string& folder,
                    bool save) {
  QFileDialog dialog(owner,
                     save ? QString::fromUtf8("ファイルを保存") : QString::fromUtf8("ファイルを開く"),
                     QString::fromStdU16String(folder));
  dialog.setNameFilters(QtFilters(filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Turning this option off keeps Qt's own question before an existing file is overwritten.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // A cancelled dialog and an accepted dialog with no selection both give empty text.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdU16String();
}

}  // namespace

std::u16string ConvertFilter(std::u16string filter) {
  for (char16_t& c : filter)
    if (c == u'|') c = u'\0';
  return filter;
}

std::u16string ShowOpenDialog(QWidget* owner, const std::u16string& filter,
                              const std::u16string& folder) {
  return Show(owner, filter, folder, false);
}

std::u16string ShowSaveDialog(QWidget* owner, const std::u16string& filter,
                              const std::u16string& folder) {
  return Show(owner, filter, folder, true);
}

}  // namespace filedialog
