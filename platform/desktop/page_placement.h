// Where page 0 lies in the window, and how large: every page pixel a whole-number
// block, in the window's logical pixels. Pure geometry, no window behind it.
#pragma once
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <optional>

namespace quorel {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 8;
// No side of the window grows past this by zooming (an 8K screen is 7680 wide): the
// window's own image stays within the size of the largest page.
constexpr int kMaxZoomedSide = 8192;

struct PagePlacement {
  int scale = 1;
  QPoint origin;  // the page's top-left corner in the window
};

// The largest whole scale, at least 1, at which the page fits into the area.
int FittingScale(QSize page, QSize area);
// The zoom chosen at start: the largest from 1 to 8 whose window fits into three
// quarters of the available area of the screen.
int AutomaticZoom(QSize page, QSize available);
// The zoom a window shows the page at: `zoom`, lowered until the window stays within
// kMaxZoomedSide on both sides (never below 1).
int WindowedScale(int zoom, QSize page);
// Fullscreen: the largest whole scale that fits, the page centred (its top-left corner
// kept on screen when the page is larger than the screen).
PagePlacement CentredPlacement(QSize page, QSize screen);

// The page pixel under a window position; nothing outside the page.
std::optional<QPoint> PagePixelAt(const PagePlacement& p, QSize page, QPointF windowPos);
// The window area that shows a page area.
QRect WindowArea(const PagePlacement& p, const QRect& pageArea);
// The page area (within the page) shown in a window area, every partly covered pixel in.
QRect PageArea(const PagePlacement& p, QSize page, const QRect& windowArea);

}  // namespace quorel
