// The pictures every page and the loading buffer hold: 32-bit pixels, row by row,
// and the rectangles that say which part of one changed.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorel {

// A pixel as 0xAARRGGBB. Page pixels are always opaque (alpha 0xFF), so a page's
// rows can be shown as they are by any platform that reads this layout.
using Pixel = uint32_t;
constexpr Pixel kOpaque = 0xFF000000u;
constexpr Pixel kColourBits = 0x00FFFFFFu;

constexpr Pixel MakePixel(int red, int green, int blue) {
  return kOpaque | (static_cast<Pixel>(red & 0xFF) << 16) | (static_cast<Pixel>(green & 0xFF) << 8) |
         static_cast<Pixel>(blue & 0xFF);
}
constexpr int RedOf(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }
constexpr int GreenOf(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr int BlueOf(Pixel p) { return static_cast<int>(p & 0xFF); }
constexpr int AlphaOf(Pixel p) { return static_cast<int>(p >> 24); }

// A rectangle of whole pixels; empty when its width or height is not positive.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;

  // The rectangle from (left, top) to (right, bottom), both corners included.
  static Rect FromCorners(int left, int top, int right, int bottom) {
    return Rect{left, top, right - left + 1, bottom - top + 1};
  }
  bool Empty() const { return width <= 0 || height <= 0; }
  int Right() const { return x + width - 1; }
  int Bottom() const { return y + height - 1; }
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  // The smallest rectangle holding both; an empty one adds nothing.
  Rect United(const Rect& o) const;
  Rect Intersected(const Rect& o) const;
  Rect Translated(int dx, int dy) const { return Rect{x + dx, y + dy, width, height}; }
  bool operator==(const Rect&) const = default;
};

class Image {
 public:
  Image() = default;
  // A picture of the given size filled with `fill`; an empty picture when the
  // memory cannot be had.
  Image(int width, int height, Pixel fill = kOpaque);

  bool Null() const { return width_ <= 0 || height_ <= 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return Rect{0, 0, width_, height_}; }
  bool Holds(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Pixel* Row(int y) { return pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const Pixel* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const Pixel* Data() const { return pixels_.get(); }
  Pixel At(int x, int y) const { return Row(y)[x]; }
  void Set(int x, int y, Pixel p) { Row(y)[x] = p; }
  void Fill(Pixel p);
  // The part `area` of this picture as a picture of its own (`area` lies on it).
  Image Copy(const Rect& area) const;

 private:
  size_t Count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

  int width_ = 0, height_ = 0;
  // Made without a first value and then filled: setting every pixel to 0 first
  // would write the picture twice.
  std::unique_ptr<Pixel[]> pixels_;
};

}  // namespace quorel
