#include "graphics/image.h"

#include <cstring>
#include <new>

namespace quorel {

Rect Rect::United(const Rect& o) const {
  if (o.Empty()) return *this;
  if (Empty()) return o;
  int left = std::min(x, o.x), top = std::min(y, o.y);
  int right = std::max(Right(), o.Right()), bottom = std::max(Bottom(), o.Bottom());
  return FromCorners(left, top, right, bottom);
}

Rect Rect::Intersected(const Rect& o) const {
  if (Empty() || o.Empty()) return Rect{};
  int left = std::max(x, o.x), top = std::max(y, o.y);
  int right = std::min(Right(), o.Right()), bottom = std::min(Bottom(), o.Bottom());
  if (left > right || top > bottom) return Rect{};
  return FromCorners(left, top, right, bottom);
}

Image::Image(int width, int height, Pixel fill) {
  if (width <= 0 || height <= 0) return;
  try {
    pixels_.reset(new Pixel[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  } catch (const std::bad_alloc&) {
    return;
  }
  width_ = width;
  height_ = height;
  Fill(fill);
}

// A page is cleared at every /cls: the first pixels are set one by one, the rest
// copied from them in doubling blocks, which the C library moves fast.
void Image::Fill(Pixel p) {
  Pixel* pixels = pixels_.get();
  size_t n = Count(), done = std::min<size_t>(n, 64);
  std::fill(pixels, pixels + done, p);
  while (done < n) {
    size_t step = std::min(done, n - done);
    std::memcpy(pixels + done, pixels, step * sizeof(Pixel));
    done += step;
  }
}

Image Image::Copy(const Rect& area) const {
  Image part(area.width, area.height);
  if (part.Null()) return part;
  for (int y = 0; y < area.height; ++y) {
    const Pixel* from = Row(area.y + y) + area.x;
    std::copy(from, from + area.width, part.Row(y));
  }
  return part;
}

}  // namespace quorel
