// The eight drawing pages (page 0 is the screen) and the picture loading buffer.
#pragma once
#include <QFont>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>

#include "language/value.h"

namespace quorel {

// A colour as scripts write it: red + 256 * green + 65536 * blue.
using Colour = uint32_t;
QRgb ToQRgb(Colour c);
Colour FromQRgb(QRgb c);

struct PageState {
  Colour back = 0xFFFFFF;
  Colour fore = 0x000000;
  Text face = u"ＭＳ Ｐゴシック";
  int points = 9;
  bool bold = false;
  bool italic = false;
  int printX = 0;
  int printY = 0;
};

// The window that shows page 0.
class PageView {
 public:
  virtual ~PageView() = default;
  virtual void RepaintNow(const QRect& area) = 0;       // paint at once, handling nothing else
  virtual void ScheduleRepaint(const QRect& area) = 0;  // paint at the next event processing
  virtual void ResizeClient(int width, int height) = 0;
};

class Pages {
 public:
  static constexpr int kCount = 8;
  // The memory cap of one page (and of the loading buffer): 64 Mi pixels, that is
  // 256 MiB of image, for example 8192 x 8192 or 16384 x 4096.
  static constexpr int64_t kMaxPixels = 64ll * 1024 * 1024;

  Pages();
  void SetView(PageView* view) { view_ = view; }

  QImage& Image(int page) { return images_[page]; }
  PageState& State(int page) { return states_[page]; }
  QImage& Buffer() { return buffer_; }

  // Gives a page a new size; what was drawn stays, new area takes the background.
  // False when the image cannot be made.
  bool Resize(int page, int width, int height);
  // Fills the page with its background colour and moves the print position home.
  void Clear(int page);
  // Shows page 0 at once (a no-op for the hidden pages).
  void Refresh(int page);
  // Shows page 0 at once where it differs from the window: the area given and
  // whatever was touched since the last refresh.
  void RefreshArea(int page, const QRect& area);
  // Marks part of page 0 for the next repaint.
  void Touched(int page, const QRect& area);

  // The Qt font for a page's settings (face mapped to an installed font).
  static QFont FontFor(const PageState& state);
  static int LineHeight(const PageState& state);
  // Draws a text at the page's print position and moves to the next line.
  void PrintText(int page, TextView text);

 private:
  std::array<QImage, kCount> images_;
  std::array<PageState, kCount> states_;
  QImage buffer_;
  PageView* view_ = nullptr;
  QRect pending_;  // touched on page 0 and not refreshed yet
};

}  // namespace quorel
