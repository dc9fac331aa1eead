#include "graphics/flood_fill.h"

#include <vector>

namespace quorel {

namespace {

constexpr QRgb kColourBits = 0xFFFFFF;

struct Filler {
  QImage& image;
  QRgb border;
  std::vector<uint32_t> seeds;  // pixel indices y * width + x
  QRect painted;

  bool Open(const QRgb* row, int x) const { return ((row[x] ^ border) & kColourBits) != 0; }
  QRgb* Row(int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); }

  // Pushes one seed for each run of open pixels between left and right on row y.
  void SeedRuns(int y, int left, int right) {
    if (y < 0 || y >= image.height()) return;
    const QRgb* row = Row(y);
    bool inRun = false;
    for (int x = left; x <= right; ++x) {
      bool open = Open(row, x);
      if (open && !inRun) seeds.push_back(static_cast<uint32_t>(y) * image.width() + x);
      inRun = open;
    }
  }

  void FillSpan(uint32_t seed) {
    int width = image.width();
    int y = static_cast<int>(seed / width), x = static_cast<int>(seed % width);
    QRgb* row = Row(y);
    if (!Open(row, x)) return;
    int left = x, right = x;
    while (left > 0 && Open(row, left - 1)) --left;
    while (right < width - 1 && Open(row, right + 1)) ++right;
    for (int i = left; i <= right; ++i) row[i] = border;
    painted = painted.united(QRect(left, y, right - left + 1, 1));
    SeedRuns(y - 1, left, right);
    SeedRuns(y + 1, left, right);
  }
};

}  // namespace

QRect BorderFill(QImage& image, int64_t x, int64_t y, QRgb border) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return QRect();
  Filler filler{image, border | 0xFF000000u, {}, QRect()};
  filler.seeds.push_back(static_cast<uint32_t>(y * image.width() + x));
  while (!filler.seeds.empty()) {
    uint32_t seed = filler.seeds.back();
    filler.seeds.pop_back();
    filler.FillSpan(seed);
  }
  return filler.painted;
}

}  // namespace quorel
