// The program's one window: it shows page 0 and reports closing and mouse moves.
#pragma once
#include <QWidget>
#include <functional>

#include "graphics/pages.h"

namespace quorel {

class ScreenWindow : public QWidget {
 public:
  explicit ScreenWindow(Pages& pages);

  std::function<void()> onClose;
  std::function<void(double x, double y)> onMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Pages& pages_;
};

}  // namespace quorel
