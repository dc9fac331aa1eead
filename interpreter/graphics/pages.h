// The eight drawing pages (page 0 is the screen) and the picture loading buffer.
#pragma once
#include <array>
#include <cstdint>

#include "graphics/glyph_source.h"
#include "graphics/image.h"
#include "graphics/picture_decode.h"
#include "graphics/text.h"
#include "language/value.h"

namespace quorel {

// A colour as scripts write it: red + 256 * green + 65536 * blue.
using Colour = uint32_t;
constexpr Pixel ToPixel(Colour c) { return MakePixel(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
constexpr Colour FromPixel(Pixel p) {
  return static_cast<Colour>(RedOf(p)) | (static_cast<Colour>(GreenOf(p)) << 8) |
         (static_cast<Colour>(BlueOf(p)) << 16);
}

struct PageState {
  Colour back = 0xFFFFFF;
  Colour fore = 0x000000;
  Text face = u"ＭＳ Ｐゴシック";
  int points = 9;
  bool bold = false;
  bool italic = false;
  int printX = 0;
  int printY = 0;

  FontSpec Font() const { return FontSpec{face, points, bold, italic}; }
};

// The window that shows page 0.
class PageView {
 public:
  virtual ~PageView() = default;
  virtual void RepaintNow(const Rect& area) = 0;       // paint at once, handling nothing else
  virtual void ScheduleRepaint(const Rect& area) = 0;  // paint at the next event processing
  virtual void ResizeClient(int width, int height) = 0;
};

class Pages {
 public:
  static constexpr int kCount = 8;
  // The memory cap of one page (and of the loading buffer): 64 Mi pixels, that is
  // 256 MiB of image, for example 8192 x 8192 or 16384 x 4096.
  static constexpr int64_t kMaxPixels = 64ll * 1024 * 1024;

  explicit Pages(GlyphSource& glyphs);
  void SetView(PageView* view) { view_ = view; }

  Image& ImageOf(int page) { return images_[page]; }
  PageState& State(int page) { return states_[page]; }
  Image& Buffer() { return buffer_; }
  // The platform's JPEG decoder for /pload; stb_image decodes them without one.
  void SetJpegDecoder(JpegDecoder decoder) { jpeg_ = decoder; }
  JpegDecoder Jpeg() const { return jpeg_; }

  // Gives a page a new size; what was drawn stays, new area takes the background.
  // False when the image cannot be made.
  bool Resize(int page, int width, int height);
  // Fills the page with its background colour and moves the print position home.
  void Clear(int page);
  // Page 0 as the program starts: 400 x 300, white 12-point text on black.
  void PrepareStartScreen();
  // Shows page 0 at once (a no-op for the hidden pages).
  void Refresh(int page);
  // Shows page 0 at once where it differs from the window: the area given and
  // whatever was touched since the last refresh.
  void RefreshArea(int page, const Rect& area);
  // Marks part of page 0 for the next repaint.
  void Touched(int page, const Rect& area);

  // Draws a text at the page's print position and moves to the next line.
  void PrintText(int page, TextView text);

 private:
  std::array<Image, kCount> images_;
  std::array<PageState, kCount> states_;
  Image buffer_;
  GlyphCache glyphs_;
  PageView* view_ = nullptr;
  JpegDecoder jpeg_ = nullptr;
  Rect pending_;  // touched on page 0 and not refreshed yet
};

}  // namespace quorel
