// Pixel-exact drawing on a page image , clipped to the image.
// Coordinates may lie anywhere in the 32-bit range.
#pragma once
#include <cstdint>

#include "graphics/image.h"

namespace quorel {

void SetPixel(Image& image, int64_t x, int64_t y, Pixel colour);
// Fills the rectangle with corners (x0, y0) and (x1, y1), both included, in either order.
void FillBox(Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Pixel colour);
void OutlineBox(Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Pixel colour);
// A straight line from (x0, y0) to (x1, y1), both end pixels included.
void DrawLine(Image& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour);
// A one-pixel ring; a radius below 1 draws nothing.
void DrawCircle(Image& image, int32_t cx, int32_t cy, int32_t radius, Pixel colour);

// The rectangle with corners (x0, y0) and (x1, y1), both included, as far as it
// lies on the image.
Rect ClippedBox(const Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

}  // namespace quorel
