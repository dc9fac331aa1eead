// /line, /box, /boxf, /pset, /circle, /paint and /point: drawing in page 0's fore
// colour on any page, and reading a pixel back.
#include <algorithm>

#include "core/commands.h"
#include "core/run.h"
#include "graphics/flood_fill.h"
#include "graphics/page_rule.h"
#include "graphics/pages.h"
#include "graphics/raster.h"

namespace quorel {

namespace {

enum Shape { kLine = 0, kBox = 1, kFilledBox = 2 };
constexpr int kFaultNoSuchPage = 340;

// Every drawing command uses page 0's fore colour, whatever page it draws on.
Pixel DrawingColour(Interp& in) { return ToPixel(PagesOf(in).State(0).fore); }

// a + b - 1 the way 16-bit integer arithmetic computes it: overflow is a fault.
int16_t LastOf(int16_t start, int16_t size) {
  int32_t end = int32_t{start} + size;
  if (end > INT16_MAX) ThrowFault(kFaultOverflow);
  end -= 1;
  if (end < INT16_MIN) ThrowFault(kFaultOverflow);
  return static_cast<int16_t>(end);
}

Rect Around(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // Corners are clamped to plus or minus 2^24 so that the rectangle's width and height fit in an
  // int.
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); };
  return Rect::FromCorners(clamp(std::min(x0, x1)), clamp(std::min(y0, y1)), clamp(std::max(x0, x1)),
                           clamp(std::max(y0, y1)));
}

}  // namespace

// The shape argument picks a line, an outline or a filled box. Any value other than kLine and kBox
// fills.
void CmdLine(Interp& in, Arg arg, int shape) {
  int16_t page = EvalInt16(in, arg);
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  int16_t w = EvalInt16(in, NextArg(in));
  int16_t h = EvalInt16(in, NextArg(in));
  CheckPage(page);
  // Width and height count pixels, so the far corner is start + size - 1. A 10 x 5 box at (0, 0)
  // ends at (9, 4).
  int16_t x2 = LastOf(x, w);
  int16_t y2 = LastOf(y, h);
  Pages& pages = PagesOf(in);
  Image& image = pages.ImageOf(page);
  Pixel colour = DrawingColour(in);
  if (shape == kLine) DrawLine(image, x, y, x2, y2, colour);
  else if (shape == kBox) OutlineBox(image, x, y, x2, y2, colour);
  else FillBox(image, x, y, x2, y2, colour);
  // Touched clips the area to page 0 and ignores other pages, so only a visible change is
  // scheduled.
  pages.Touched(page, Around(x, y, x2, y2));
}

void CmdPset(Interp& in, Arg arg, int) {
  int16_t page = EvalInt16(in, arg);
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  CheckPage(page);
  Pages& pages = PagesOf(in);
  SetPixel(pages.ImageOf(page), x, y, DrawingColour(in));
  pages.Touched(page, Rect{x, y, 1, 1});
}

void CmdCircle(Interp& in, Arg arg, int) {
  int16_t page = EvalInt16(in, arg);
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  int16_t r = EvalInt16(in, NextArg(in));
  // This page check raises its own fault number and message in place of CheckPage.
  if (page < 0 || page >= Pages::kCount)
    ThrowFault(kFaultNoSuchPage, u"ページ" + DecimalText(page) + u"は存在しません。");
  Pages& pages = PagesOf(in);
  DrawCircle(pages.ImageOf(page), x, y, r, DrawingColour(in));
  // The bounding box is computed in 64 bits, because x + r can leave the 16-bit range.
  pages.Touched(page, Around(int64_t{x} - r, int64_t{y} - r, int64_t{x} + r, int64_t{y} + r));
}

void CmdPaint(Interp& in, Arg arg, int) {
  int16_t page = EvalInt16(in, arg);
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  CheckPage(page);
  Pages& pages = PagesOf(in);
  Rect painted = BorderFill(pages.ImageOf(page), x, y, DrawingColour(in));
  // The filled area is painted at once, where the other primitives only schedule a repaint.
  pages.RefreshArea(page, painted);
}

void CmdPoint(Interp& in, Arg arg, int) {
  int16_t page = EvalInt16(in, arg);
  int32_t x = EvalInt32(in, NextArg(in));
  int32_t y = EvalInt32(in, NextArg(in));
  CheckPage(page);
  const Image& image = PagesOf(in).ImageOf(page);
  // A point off the image reads as white, so each component is 255.
  Colour colour = 0xFFFFFF;
  if (image.Holds(x, y)) colour = FromPixel(image.At(x, y));
  StoreReserved(in, kSlotRval, ScriptValue::Number(colour & 0xFF));
  StoreReserved(in, kSlotGval, ScriptValue::Number((colour >> 8) & 0xFF));
  StoreReserved(in, kSlotBval, ScriptValue::Number((colour >> 16) & 0xFF));
}

}  // namespace quorel
