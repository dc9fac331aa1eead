/*
 * Paints the connected area of open pixels around a start point in the border colour, using a
 * scanline fill driven by a stack of seeds, each a pixel index. FillSpan widens a seed into the
 * full open run on its row, paints it, grows the painted rectangle, and pushes the runs above and
 * below.
 */
#include "graphics/flood_fill.h"

#include <vector>

namespace quorel {

namespace {

struct Filler {
  Image& image;
  Pixel border;
  std::vector<uint32_t> seeds;  // pixel indices y * width + x
  Rect painted;

  // Compares only the colour bits, so alpha differences do not stop the fill.
  bool Open(const Pixel* row, int x) const { return ((row[x] ^ border) & kColourBits) != 0; }
  Pixel* Row(int y) { return image.Row(y); }

  // Pushes one seed for each run of open pixels between left and right on row y.
  void SeedRuns(int y, int left, int right) {
    if (y < 0 || y >= image.Height()) return;
    const Pixel* row = Row(y);
    bool inRun = false;
    for (int x = left; x <= right; ++x) {
      bool open = Open(row, x);
      // Pushes one seed for each run of open pixels, not one for each open pixel.
      if (open && !inRun) seeds.push_back(static_cast<uint32_t>(y) * image.Width() + x);
      inRun = open;
    }
  }

  void FillSpan(uint32_t seed) {
    int width = image.Width();
    int y = static_cast<int>(seed / width), x = static_cast<int>(seed % width);
    Pixel* row = Row(y);
    // The seed may already be painted by a span filled after it was pushed.
    if (!Open(row, x)) return;
    int left = x, right = x;
    while (left > 0 && Open(row, left - 1)) --left;
    while (right < width - 1 && Open(row, right + 1)) ++right;
    // Painted pixels become closed, so each pixel is filled at most once and the loop ends.
    for (int i = left; i <= right; ++i) row[i] = border;
    painted = painted.United(Rect{left, y, right - left + 1, 1});
    SeedRuns(y - 1, left, right);
    SeedRuns(y + 1, left, right);
  }
};

}  // namespace

Rect BorderFill(Image& image, int64_t x, int64_t y, Pixel border) {
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return Rect{};
  // kOpaque is ORed in so that painted pixels are opaque.
  Filler filler{image, border | kOpaque, {}, Rect{}};
  filler.seeds.push_back(static_cast<uint32_t>(y * image.Width() + x));
  while (!filler.seeds.empty()) {
    uint32_t seed = filler.seeds.back();
    filler.seeds.pop_back();
    filler.FillSpan(seed);
  }
  return filler.painted;
}

}  // namespace quorel
