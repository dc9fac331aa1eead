/*
 * Shows page 0 at a whole-number scale, either as a fixed-size window at the zoom or fullscreen
 * and centred on black. Painting, repaint areas and mouse positions all take their geometry from
 * Placement, so they agree on scale and origin. Keys and buttons feed the keys table, and the
 * window's own shortcuts switch fullscreen and step the zoom.
 */
#include "screen_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace quorel {

ScreenWindow::ScreenWindow(Pages& pages) : pages_(pages) {
  // The paint event covers every pixel itself, with page or black, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
}

PagePlacement ScreenWindow::Placement() const {
  // Fullscreen uses the widget's current size, so the placement follows whatever size the window
  // is given.
  if (fullScreen_) return CentredPlacement(PageSize(), size());
  return PagePlacement{WindowedScale(zoom_, PageSize()), QPoint(0, 0)};
}

QRect ScreenWindow::WindowAreaOf(const QRect& pageArea) const {
  return WindowArea(Placement(), pageArea);
}

void ScreenWindow::SetZoom(int zoom) {
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  FitPage();
}

void ScreenWindow::FitPage() {
  // A fullscreen window keeps its size; only a window is resized, to the page size times the shown
  // scale.
  if (!fullScreen_) setFixedSize(PageSize() * WindowedScale(zoom_, PageSize()));
  update();
}

void ScreenWindow::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  if (on) {
    // The position is remembered only when the window was already shown, so a window made
    // fullscreen at start has none to restore.
    if (isVisible()) {
      windowedPos_ = pos();
      windowedPosKnown_ = true;
    }
    // A window of fixed size is not made fullscreen by every window manager.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    showFullScreen();
    // Without a window manager nobody else gives it the screen.
    if (QScreen* s = screen()) setGeometry(s->geometry());
  } else {
    showNormal();
    FitPage();
    if (windowedPosKnown_) move(windowedPos_);
  }
  update();
}

void ScreenWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  QImage page = PageAsQImage(pages_.ImageOf(0));
  PagePlacement placement = Placement();
  QRect area = event->rect();
  // Only the page pixels touching the damaged area are drawn, scaled into the matching window
  // area.
  QRect shown = PageArea(placement, page.size(), area);
  QRect target = WindowArea(placement, shown);
  // Only what lies beside the page is filled black, so the page is not painted twice.
  QRegion beside = QRegion(area).subtracted(target);
  for (const QRect& r : beside) painter.fillRect(r, Qt::black);
  if (!shown.isEmpty()) painter.drawImage(target, page, shown);
}

void ScreenWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onClose) onClose();
}

void ScreenWindow::mouseMoveEvent(QMouseEvent* event) {
  std::optional<QPoint> at = PagePixelAt(Placement(), PageSize(), event->position());
  if (at && onMouseMove) onMouseMove(at->x(), at->y());
}

void ScreenWindow::mousePressEvent(QMouseEvent* event) { keys.ButtonEvent(event->button(), true); }

void ScreenWindow::mouseReleaseEvent(QMouseEvent* event) { keys.ButtonEvent(event->button(), false); }

void ScreenWindow::keyPressEvent(QKeyEvent* event) {
  keys.KeyEvent(event->nativeScanCode(), event->nativeVirtualKey(), true);
  // Auto-repeat still reaches the key table, but it does not switch fullscreen or step the zoom
  // again.
  if (!event->isAutoRepeat()) HandleWindowKeys(event);
}

void ScreenWindow::HandleWindowKeys(QKeyEvent* event) {
  int key = event->key();
  // The keypad flag is dropped, so Alt with the keypad's Enter also counts as Alt+Enter.
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (key == Qt::Key_F11 || (enter && mods == Qt::AltModifier)) {
    SetFullScreen(!fullScreen_);
  } else if (!fullScreen_ && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    // Steps from the zoom shown, which a large page may hold below the one asked for.
    int shown = WindowedScale(zoom_, PageSize());
    bool larger = key == Qt::Key_Plus || key == Qt::Key_Equal;
    // Plus stops at the largest scale this page allows, and a minus below 1 is clamped by SetZoom.
    if (larger && shown < WindowedScale(kMaxZoom, PageSize())) SetZoom(shown + 1);
    if (key == Qt::Key_Minus) SetZoom(shown - 1);
  }
}

void ScreenWindow::keyReleaseEvent(QKeyEvent* event) {
  // Releases from auto-repeat are skipped, so a held key stays down in the table.
  if (event->isAutoRepeat()) return;
  keys.KeyEvent(event->nativeScanCode(), event->nativeVirtualKey(), false);
}

void ScreenWindow::focusOutEvent(QFocusEvent* event) {
  // Keys held when focus leaves would never see their release, so all are let go.
  keys.ReleaseAll();
  QWidget::focusOutEvent(event);
}

}  // namespace quorel
