// Border fill: paints the 4-way connected area around a start point up to pixels
// of the border colour, in the border colour itself.
#pragma once
#include <cstdint>

#include "graphics/image.h"

namespace quorel {

// The bounding rectangle of what was painted (empty when nothing was).
Rect BorderFill(Image& image, int64_t x, int64_t y, Pixel border);

}  // namespace quorel
