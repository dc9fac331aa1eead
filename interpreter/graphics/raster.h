// Pixel-exact drawing on a page image (Format_RGB32), clipped to the image.
// Coordinates may lie anywhere in the 32-bit range.
#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>

namespace quorel {

void SetPixel(QImage& image, int64_t x, int64_t y, QRgb colour);
// Fills the rectangle with corners (x0, y0) and (x1, y1), both included, in either order.
void FillBox(QImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, QRgb colour);
void OutlineBox(QImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, QRgb colour);
// A straight line from (x0, y0) to (x1, y1), both end pixels included.
void DrawLine(QImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, QRgb colour);
// A one-pixel ring; a radius below 1 draws nothing.
void DrawCircle(QImage& image, int32_t cx, int32_t cy, int32_t radius, QRgb colour);

// The rectangle with corners (x0, y0) and (x1, y1), both included, as far as it
// lies on the image.
QRect ClippedBox(const QImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

}  // namespace quorel
