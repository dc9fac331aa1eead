/*
 * Whole-number scaling between page and window. Scales come from integer division, window
 * positions map back to page pixels by flooring, and areas convert both ways through a placement's
 * scale and origin.
 */
#include "page_placement.h"

#include <algorithm>
#include <cmath>

namespace quorel {

int FittingScale(QSize page, QSize area) {
  if (page.width() <= 0 || page.height() <= 0) return 1;
  // Integer division floors each ratio: a 640x480 page in 1920x1000 gives min(3, 2) = 2, and an
  // area smaller than the page still gives 1.
  return std::max(1, std::min(area.width() / page.width(), area.height() / page.height()));
}

int AutomaticZoom(QSize page, QSize available) {
  QSize threeQuarters(available.width() * 3 / 4, available.height() * 3 / 4);
  return std::min(kMaxZoom, FittingScale(page, threeQuarters));
}

int WindowedScale(int zoom, QSize page) {
  int longest = std::max({page.width(), page.height(), 1});
  // For a 2048-wide page at zoom 8, 8192 / 2048 = 4 caps the scale at 4.
  return std::clamp(std::min(zoom, kMaxZoomedSide / longest), kMinZoom, kMaxZoom);
}

PagePlacement CentredPlacement(QSize page, QSize screen) {
  PagePlacement p;
  p.scale = FittingScale(page, screen);
  p.origin = QPoint(std::max(0, (screen.width() - page.width() * p.scale) / 2),
                    std::max(0, (screen.height() - page.height() * p.scale) / 2));
  return p;
}

std::optional<QPoint> PagePixelAt(const PagePlacement& p, QSize page, QPointF windowPos) {
  // Flooring rather than truncating makes a position just left of or above the origin give -1, so
  // it is refused instead of becoming pixel 0.
  int x = static_cast<int>(std::floor((windowPos.x() - p.origin.x()) / p.scale));
  int y = static_cast<int>(std::floor((windowPos.y() - p.origin.y()) / p.scale));
  if (x < 0 || y < 0 || x >= page.width() || y >= page.height()) return std::nullopt;
  return QPoint(x, y);
}

QRect WindowArea(const PagePlacement& p, const QRect& pageArea) {
  return QRect(p.origin + pageArea.topLeft() * p.scale, pageArea.size() * p.scale);
}

QRect PageArea(const PagePlacement& p, QSize page, const QRect& windowArea) {
  auto down = [&p](int v, int o) { return static_cast<int>(std::floor(double(v - o) / p.scale)); };
  auto up = [&p](int v, int o) { return static_cast<int>(std::ceil(double(v - o) / p.scale)); };
  // Left and top round down, and right and bottom round up past the last window pixel, so a page
  // pixel only partly inside is included.
  QRect covered(QPoint(down(windowArea.left(), p.origin.x()), down(windowArea.top(), p.origin.y())),
                QPoint(up(windowArea.right() + 1, p.origin.x()) - 1,
                       up(windowArea.bottom() + 1, p.origin.y()) - 1));
  return covered.intersected(QRect(QPoint(0, 0), page));
}

}  // namespace quorel
