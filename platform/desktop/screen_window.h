// The program's one window: it shows page 0 at a whole-number zoom or fullscreen,
// reports closing and mouse moves in page pixels, and keeps the state of the keys
// and mouse buttons. Ctrl+plus and Ctrl+minus step the zoom, Alt+Enter and F11
// switch fullscreen; scripts see those keys like any other.
#pragma once
#include <QWidget>
#include <functional>

#include "graphics/pages.h"
#include "page_image.h"
#include "key_state.h"
#include "page_placement.h"

namespace quorel {

class ScreenWindow : public QWidget {
 public:
  explicit ScreenWindow(Pages& pages);

  std::function<void()> onClose;
  std::function<void(double x, double y)> onMouseMove;  // page pixels, over the page only
  KeyStates keys;

  int Zoom() const { return zoom_; }
  void SetZoom(int zoom);
  bool FullScreen() const { return fullScreen_; }
  void SetFullScreen(bool on);
  // Sizes the window for page 0's present size and shows it again whole.
  void FitPage();
  // The window area that shows a page-0 area.
  QRect WindowAreaOf(const QRect& pageArea) const;
  QSize PageSize() const { return QSize(pages_.ImageOf(0).Width(), pages_.ImageOf(0).Height()); }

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
  PagePlacement Placement() const;
  // Zoom and fullscreen keys; the script sees them all the same.
  void HandleWindowKeys(QKeyEvent* event);

  Pages& pages_;
  int zoom_ = 1;
  bool fullScreen_ = false;
  QPoint windowedPos_;
  bool windowedPosKnown_ = false;
};

}  // namespace quorel
