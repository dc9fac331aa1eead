/*
 * Draws pixels, boxes, lines and rings on an image. Every write goes through SetPixel or through a
 * box already clipped by ClippedBox. Coordinates are widened to 64 bits so that corners anywhere
 * in the 32-bit range can be ordered, offset and clipped without overflow. A shape that lies
 * wholly off the image returns before any stepping.
 */
#include "graphics/raster.h"

#include <algorithm>
#include <cstdlib>

namespace quorel {

namespace {

Pixel* Row(Image& image, int64_t y) { return image.Row(static_cast<int>(y)); }

}  // namespace

Rect ClippedBox(const Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // Corners are put in order, then clipped to 0..Width-1 and 0..Height-1.
  int64_t left = std::max<int64_t>(std::min(x0, x1), 0);
  int64_t right = std::min<int64_t>(std::max(x0, x1), image.Width() - 1);
  int64_t top = std::max<int64_t>(std::min(y0, y1), 0);
  int64_t bottom = std::min<int64_t>(std::max(y0, y1), image.Height() - 1);
  if (left > right || top > bottom) return Rect{};
  return Rect::FromCorners(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                           static_cast<int>(bottom));
}

void SetPixel(Image& image, int64_t x, int64_t y, Pixel colour) {
  if (image.Holds(x, y)) Row(image, y)[x] = colour;
}

void FillBox(Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Pixel colour) {
  Rect box = ClippedBox(image, x0, y0, x1, y1);
  if (box.Empty()) return;
  for (int y = box.y; y <= box.Bottom(); ++y) {
    Pixel* row = Row(image, y);
    std::fill(row + box.x, row + box.Right() + 1, colour);
  }
}

void OutlineBox(Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Pixel colour) {
  // The four one-pixel-thick edges share the corner pixels, which are simply written twice.
  FillBox(image, x0, y0, x1, y0, colour);
  FillBox(image, x0, y1, x1, y1, colour);
  FillBox(image, x0, y0, x0, y1, colour);
  FillBox(image, x1, y0, x1, y1, colour);
}

void DrawLine(Image& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour) {
  // Only lines whose bounding box misses the image are skipped. Other lines still step through
  // off-image points, and SetPixel drops those.
  if (ClippedBox(image, x0, y0, x1, y1).Empty()) return;
  int64_t dx = std::llabs(int64_t{x1} - x0), dy = -std::llabs(int64_t{y1} - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Bresenham's error term, with dy negated. A step in x or y, or both, is taken as twice the
  // error passes each bound.
  int64_t err = dx + dy;
  int64_t x = x0, y = y0;
  for (;;) {
    SetPixel(image, x, y, colour);
    if (x == x1 && y == y1) return;
    int64_t twice = 2 * err;
    if (twice >= dy) { err += dy; x += sx; }
    if (twice <= dx) { err += dx; y += sy; }
  }
}

void DrawCircle(Image& image, int32_t cx, int32_t cy, int32_t radius, Pixel colour) {
  if (radius < 1) return;
  if (ClippedBox(image, int64_t{cx} - radius, int64_t{cy} - radius, int64_t{cx} + radius,
                 int64_t{cy} + radius).Empty())
    return;
  // Midpoint circle: one octant is walked and mirrored eight ways. For radius 1 it plots (±1, 0)
  // and (0, ±1), then x drops to 0 and the loop ends.
  int64_t x = radius, y = 0, err = 1 - int64_t{radius};
  while (x >= y) {
    for (int64_t px : {x, -x})
      for (int64_t py : {y, -y}) {
        SetPixel(image, cx + px, cy + py, colour);
        SetPixel(image, cx + py, cy + px, colour);
      }
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

}  // namespace quorel
