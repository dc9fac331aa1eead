#include "choice_box.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace quorel {

void ChoiceBox::keyPressEvent(QKeyEvent* event) {
  if (choiceRequired_ && event->matches(QKeySequence::Cancel)) return;
  QMessageBox::keyPressEvent(event);
}

void ChoiceBox::closeEvent(QCloseEvent* event) {
  // A box closed by its buttons is hidden, not closed: only the user's close lands here.
  if (choiceRequired_ && isVisible()) {
    event->ignore();
    return;
  }
  QMessageBox::closeEvent(event);
}

}  // namespace quorel
