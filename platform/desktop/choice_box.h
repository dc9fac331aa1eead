// A message box that a Yes/No question keeps open until Yes or No is pressed:
// Escape and the close button do nothing then.
#pragma once
#include <QMessageBox>

namespace quorel {

class ChoiceBox : public QMessageBox {
 public:
  ChoiceBox(QWidget* owner, bool choiceRequired) : QMessageBox(owner), choiceRequired_(choiceRequired) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool choiceRequired_;
};

}  // namespace quorel
