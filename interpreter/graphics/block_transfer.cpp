/*
 * Implements TransferBlock. Between two different images with equal positive block sizes,
 * SameSizeTransfer clips each axis with SameSizeSpan and runs CopyRows, instantiated per raster
 * operation, as a straight row loop. Every other case, scaled, mirrored or same-image, goes
 * through MapAxis, which lists a nearest-neighbour source index for each destination position on
 * the target. When source and target are the same image, Snapshot first copies the region to be
 * read, so writes cannot feed later reads. Combine applies the operation and sets the kOpaque bits
 * on every result.
 */
#include "graphics/block_transfer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quorel {

namespace {

// One axis of a transfer: the destination positions on the image, and for each
// the source position (-1 where it falls outside the source image).
struct Axis {
  int64_t first = 0;  // first destination position written
  std::vector<int> source;
};

Axis MapAxis(int64_t from, int64_t fromSize, int64_t fromLimit, int64_t to, int64_t toSize,
             int64_t toLimit) {
  Axis axis;
  // Opposite signs mirror the axis; equal signs, both negative included, do not.
  bool mirror = (fromSize < 0) != (toSize < 0);
  // A negative size counts back from its first pixel: from 10 with size -3 covers 8 to 10, so
  // fromStart is 8.
  int64_t fromStart = fromSize < 0 ? from + fromSize + 1 : from;
  int64_t toStart = toSize < 0 ? to + toSize + 1 : to;
  int64_t n = std::llabs(fromSize), m = std::llabs(toSize);
  // Clips the destination to [0, toLimit): toStart -2, m 5 and toLimit 100 give lo 2 and hi 5.
  int64_t lo = std::max<int64_t>(0, -toStart), hi = std::min<int64_t>(m, toLimit - toStart);
  if (lo >= hi) return axis;
  axis.first = toStart + lo;
  axis.source.reserve(static_cast<size_t>(hi - lo));
  for (int64_t i = lo; i < hi; ++i) {
    // Samples the source at the centre of each destination pixel. Scaling n 2 to m 4 gives u =
    // 2/8, 6/8, 10/8 and 14/8, that is 0, 0, 1, 1.
    int64_t u = (2 * i + 1) * n / (2 * m);
    if (mirror) u = n - 1 - u;
    int64_t s = fromStart + u;
    // A position whose source lies off the source image keeps -1, and the copy loop leaves that
    // pixel unchanged.
    axis.source.push_back(s >= 0 && s < fromLimit ? static_cast<int>(s) : -1);
  }
  return axis;
}

// Both kOr and kAnd act on whole pixel values, alpha bits included, before kOpaque is ORed in.
Pixel Combine(Pixel target, Pixel source, RasterOp op) {
  switch (op) {
    case RasterOp::kOr: return target | source | kOpaque;
    case RasterOp::kAnd: return (target & source) | kOpaque;
    default: return source | kOpaque;
  }
}

// The source rows and columns a transfer reads, copied out when the source is the target.
Image Snapshot(const Image& source, const Axis& cols, const Axis& rows, int& offsetX, int& offsetY) {
  // Gives lo = INT32_MAX and hi = -1 when every entry is -1, which the check below turns into an
  // empty Image.
  auto bounds = [](const std::vector<int>& v) {
    int lo = INT32_MAX, hi = -1;
    for (int s : v)
      if (s >= 0) lo = std::min(lo, s), hi = std::max(hi, s);
    return std::pair{lo, hi};
  };
  auto [left, right] = bounds(cols.source);
  auto [top, bottom] = bounds(rows.source);
  if (right < 0 || bottom < 0) return Image();
  // Source indices are later shifted by these offsets to address the smaller copy.
  offsetX = left;
  offsetY = top;
  return source.Copy(Rect::FromCorners(left, top, right, bottom));
}

// One axis of a same-size copy: the offsets i with 0 <= i < size that land on the
// target [lo, hi), and of those the ones whose source lies on its image [from, until).
struct Span {
  int64_t lo, hi, from, until;
};

// With to -3, toLimit 10 and size 8, lo is 3 and hi is 8; then from 5 with fromLimit 10 gives from
// 3 and until 5, so only offsets 3 and 4 are copied.
Span SameSizeSpan(int64_t from, int64_t fromLimit, int64_t to, int64_t toLimit, int64_t size) {
  Span s;
  s.lo = std::max<int64_t>(0, -to);
  s.hi = std::min<int64_t>(size, toLimit - to);
  s.from = std::max(s.lo, -from);
  s.until = std::min(s.hi, fromLimit - from);
  return s;
}

template <RasterOp op>
[[gnu::optimize("tree-vectorize")]] void CopyRows(const Image& source, Block from, Image& target, Block to, const Span& cols, const Span& rows) {
  // n is the count of columns whose source and target both lie on their images.
  int64_t n = cols.until - cols.from;
  if (n <= 0 || rows.from >= rows.until) return;
  const Pixel* in = source.Row(static_cast<int>(from.y + rows.from)) + from.x + cols.from;
  Pixel* out = target.Row(static_cast<int>(to.y + rows.from)) + to.x + cols.from;
  const int64_t inStride = source.Width(), outStride = target.Width();
  for (int64_t j = rows.from; j < rows.until; ++j, in += inStride, out += outStride) {
    // The __restrict promise holds because this path is taken only when source and target are
    // different images.
    const Pixel* __restrict from = in;
    Pixel* __restrict to = out;
    for (int64_t i = 0; i < n; ++i) to[i] = Combine(to[i], from[i], op);
  }
}

// A copy between two images without scaling or mirroring: row by row, in place.
Rect SameSizeTransfer(const Image& source, Block from, Image& target, Block to, RasterOp op) {
  Span cols = SameSizeSpan(from.x, source.Width(), to.x, target.Width(), to.width);
  Span rows = SameSizeSpan(from.y, source.Height(), to.y, target.Height(), to.height);
  // Returns empty only when the block misses the target; a block that misses only the source still
  // reports its target span.
  if (cols.lo >= cols.hi || rows.lo >= rows.hi) return Rect{};
  switch (op) {
    case RasterOp::kOr: CopyRows<RasterOp::kOr>(source, from, target, to, cols, rows); break;
    case RasterOp::kAnd: CopyRows<RasterOp::kAnd>(source, from, target, to, cols, rows); break;
    default: CopyRows<RasterOp::kCopy>(source, from, target, to, cols, rows); break;
  }
  // Covers the target-clipped range [lo, hi), including offsets whose source was off the source
  // image.
  return Rect{static_cast<int>(to.x + cols.lo), static_cast<int>(to.y + rows.lo), static_cast<int>(cols.hi - cols.lo),
              static_cast<int>(rows.hi - rows.lo)};
}

}  // namespace

Rect TransferBlock(const Image& source, Block from, Image& target, Block to, RasterOp op) {
  // Any zero dimension writes nothing.
  if (from.width == 0 || from.height == 0 || to.width == 0 || to.height == 0) return Rect{};
  // Negative sizes miss this path even when equal, so same-size mirrors go through MapAxis.
  if (&source != &target && from.width == to.width && from.height == to.height && to.width > 0 && to.height > 0)
    return SameSizeTransfer(source, from, target, to, op);
  Axis cols = MapAxis(from.x, from.width, source.Width(), to.x, to.width, target.Width());
  Axis rows = MapAxis(from.y, from.height, source.Height(), to.y, to.height, target.Height());
  if (cols.source.empty() || rows.source.empty()) return Rect{};
  const Image* read = &source;
  Image copy;
  int offsetX = 0, offsetY = 0;
  // The snapshot is needed because MapAxis may read a pixel after another destination pixel has
  // already overwritten it.
  if (&source == &target) {
    copy = Snapshot(source, cols, rows, offsetX, offsetY);
    if (copy.Null()) return Rect{};
    read = &copy;
  }
  for (size_t j = 0; j < rows.source.size(); ++j) {
    int sy = rows.source[j];
    // Rows with no source are skipped, but they still count in the returned height.
    if (sy < 0) continue;
    const Pixel* in = read->Row(sy - offsetY);
    Pixel* out = target.Row(static_cast<int>(rows.first + j));
    out += cols.first;
    for (size_t i = 0; i < cols.source.size(); ++i) {
      int sx = cols.source[i];
      if (sx >= 0) out[i] = Combine(out[i], in[sx - offsetX], op);
    }
  }
  return Rect{static_cast<int>(cols.first), static_cast<int>(rows.first), static_cast<int>(cols.source.size()),
              static_cast<int>(rows.source.size())};
}

}  // namespace quorel
