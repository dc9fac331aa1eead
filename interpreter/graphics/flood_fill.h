// Border fill: paints the 4-way connected area around a start point up to pixels
// of the border colour, in the border colour itself.
#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>

namespace quorel {

// The bounding rectangle of what was painted (empty when nothing was).
QRect BorderFill(QImage& image, int64_t x, int64_t y, QRgb border);

}  // namespace quorel
