// Block transfers between page images: plain, scaled and mirrored copies with
// the raster operations copy, OR and AND.
#pragma once
#include <cstdint>

#include "graphics/image.h"

namespace quorel {

enum class RasterOp { kCopy, kOr, kAnd };

struct Block {
  int64_t x, y, width, height;
};

// Maps the source block onto the destination block by nearest neighbour; a
// block with a negative width or height covers x + width + 1 to x (its first
// pixel is x), and opposite signs of the two widths (or heights) mirror the
// picture. Only
// pixels whose source and destination both lie on their images change. The
// source is read whole before anything is written, so source and destination
// may be the same image. Returns the destination area written.
Rect TransferBlock(const Image& source, Block from, Image& target, Block to, RasterOp op);

}  // namespace quorel
