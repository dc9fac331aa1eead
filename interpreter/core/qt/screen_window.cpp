#include "screen_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorel {

ScreenWindow::ScreenWindow(Pages& pages) : pages_(pages) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
}

void ScreenWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& page = pages_.Image(0);
  QRect area = event->rect();
  painter.fillRect(area, Qt::black);
  painter.drawImage(area.topLeft(), page, area);
}

void ScreenWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onClose) onClose();
}

void ScreenWindow::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove) onMouseMove(event->position().x(), event->position().y());
}

}  // namespace quorel
