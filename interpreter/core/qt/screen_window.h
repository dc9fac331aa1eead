// The program's one window: it shows page 0, reports closing and mouse moves, and
// keeps the state of the keys and mouse buttons.
#pragma once
#include <QWidget>
#include <functional>

#include "graphics/pages.h"
#include "key_state.h"

namespace quorel {

class ScreenWindow : public QWidget {
 public:
  explicit ScreenWindow(Pages& pages);

  std::function<void()> onClose;
  std::function<void(double x, double y)> onMouseMove;
  KeyStates keys;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Pages& pages_;
};

}  // namespace quorel
