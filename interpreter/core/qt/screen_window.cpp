/*
 * A Qt window that draws page 0 and passes its events on: closing and mouse moves to onClose and
 * onMouseMove when they are set, buttons and keys to keys, keys by native scan code and native
 * virtual key.
 */
#include "screen_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorel {

ScreenWindow::ScreenWindow(Pages& pages) : pages_(pages) {
  // Painting is opaque with no system background, because paintEvent covers every pixel of the
  // area it is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Moves are reported even while no button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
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
  // Black comes first, so any part of the area that page 0 does not reach stays black.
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

void ScreenWindow::mousePressEvent(QMouseEvent* event) { keys.ButtonEvent(event->button(), true); }

void ScreenWindow::mouseReleaseEvent(QMouseEvent* event) { keys.ButtonEvent(event->button(), false); }

void ScreenWindow::keyPressEvent(QKeyEvent* event) {
  keys.KeyEvent(event->nativeScanCode(), event->nativeVirtualKey(), true);
}

void ScreenWindow::keyReleaseEvent(QKeyEvent* event) {
  // Releases that come from auto-repeat are skipped, so a held key stays down between repeats.
  if (event->isAutoRepeat()) return;
  keys.KeyEvent(event->nativeScanCode(), event->nativeVirtualKey(), false);
}

void ScreenWindow::focusOutEvent(QFocusEvent* event) {
  // Otherwise a key or button let go while another window has the focus would stay down.
  keys.ReleaseAll();
  QWidget::focusOutEvent(event);
}

}  // namespace quorel
