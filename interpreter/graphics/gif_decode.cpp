// The first picture of a GIF. stb_image decodes it from a copy of the file cut
// down to the part of that picture its image data can reach, with a clear code
// put before image data that lack one; the rest of the screen is filled here the
// way stb_image fills it. A screen far larger than its data costs one fill.
#include <algorithm>
#include <optional>
#include <string>

#include "graphics/picture_decode.h"

namespace quorel {

namespace {

uint32_t U8(std::string_view b, size_t at) { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }
int Word(std::string_view b, size_t at) { return static_cast<int>(U8(b, at) | U8(b, at + 1) << 8); }
size_t TableBytes(uint32_t flags) { return (flags & 0x80) ? 3 * (size_t{2} << (flags & 7)) : 0; }

// What a GIF's screen shows where its first picture does not reach: the
// background entry of the global colour table, unless that entry is the
// picture's transparent one (then those pixels stay clear, and turn white).
// Transparent pixels inside the picture stay clear either way.
std::optional<Pixel> ScreenBackground(std::string_view b) {
  uint32_t flags = U8(b, 10), background = U8(b, 11);
  if (!(flags & 0x80)) return std::nullopt;
  uint32_t entries = 2u << (flags & 7);
  if (background >= entries || 13 + 3 * entries > b.size()) return std::nullopt;
  size_t at = 13 + 3 * entries;
  std::optional<uint32_t> transparent;
  while (at < b.size() && U8(b, at) == 0x21) {
    if (U8(b, at + 1) == 0xF9 && (U8(b, at + 3) & 1)) transparent = U8(b, at + 6);
    at += 2;
    while (at < b.size() && U8(b, at) != 0) at += 1 + U8(b, at);
    ++at;
  }
  if (transparent == background || U8(b, at) != 0x2C) return std::nullopt;
  size_t entry = 13 + 3 * background;
  return MakePixel(U8(b, entry), U8(b, entry + 1), U8(b, entry + 2));
}

// The first picture as stb_image finds it: where its descriptor stands (after the
// extensions, read the way it reads them), its place, and its image data.
struct FirstPicture {
  size_t descriptor = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool interlaced = false;
  size_t codeSizeAt = 0;  // the byte of the codes' first width
  std::string data;       // the data sub-blocks joined
};

std::optional<FirstPicture> FindFirstPicture(std::string_view b) {
  size_t at = 13 + TableBytes(U8(b, 10));
  for (;;) {
    if (at >= b.size()) return std::nullopt;
    uint32_t tag = U8(b, at);
    if (tag == 0x2C) break;
    if (tag != 0x21) return std::nullopt;
    at += 2;
    if (U8(b, at - 1) == 0xF9) {
      uint32_t length = U8(b, at++);
      if (length != 4) {
        at += length;  // then the next tag, without the sub-blocks
        continue;
      }
      at += 4;
    }
    while (at < b.size() && U8(b, at) != 0) at += 1 + U8(b, at);
    ++at;
  }
  FirstPicture p;
  p.descriptor = at;
  p.x = Word(b, at + 1), p.y = Word(b, at + 3), p.width = Word(b, at + 5), p.height = Word(b, at + 7);
  uint32_t flags = U8(b, at + 9);
  p.interlaced = flags & 0x40;
  if (!(flags & 0x80) && !(U8(b, 10) & 0x80)) return std::nullopt;
  p.codeSizeAt = at + 10 + TableBytes(flags);
  for (at = p.codeSizeAt + 1; at < b.size() && U8(b, at) != 0; at += 1 + U8(b, at)) {
    if (at + 1 + U8(b, at) > b.size()) return std::nullopt;
    p.data.append(b.substr(at + 1, U8(b, at)));
  }
  if (at >= b.size()) return std::nullopt;
  return p;
}

// The rows of the picture its data can reach: the k-th code after a clear code
// gives at most k pixels, and each code takes at least the first width in bits.
int ReachedRows(const FirstPicture& p, uint32_t codeSize) {
  uint64_t codes = p.data.size() * 8 / (codeSize + 1);
  uint64_t pixels = codes * (codes + 1) / 2;
  uint64_t width = static_cast<uint64_t>(std::max(p.width, 1)), rows = (pixels + width - 1) / width;
  if (!p.interlaced) return static_cast<int>(std::min<uint64_t>(rows, static_cast<uint64_t>(p.height)));
  // Interlaced, the first pass takes every eighth row.
  if (rows == 0) return 0;
  if (rows > (static_cast<uint64_t>(p.height) + 7) / 8) return p.height;
  return static_cast<int>(8 * (rows - 1) + 1);
}

// Image data that start with a code other than the clear code, which stb_image
// refuses, with clear codes put before them (the state a decoder starts in), as
// many as fill whole bytes, so that the data after them keep their bits.
void PutClearCodeFirst(std::string& data, uint32_t codeSize) {
  int width = static_cast<int>(codeSize) + 1;
  uint32_t clear = 1u << codeSize;
  if (data.empty() || (static_cast<uint8_t>(data[0]) | U8(data, 1) << 8) % (1u << width) == clear) return;
  std::string codes;
  uint32_t bits = 0;
  int count = 0;
  do {
    bits |= clear << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8) codes += static_cast<char>(bits & 0xFF);
  } while (count != 0);
  data.insert(0, codes);
}

// The file stb_image reads: the reached rows of the picture as its screen, the
// picture at its corner (a picture of no pixels on a screen of one).
std::string CutDown(std::string_view b, const FirstPicture& p, int rows) {
  std::string out(b.substr(0, p.codeSizeAt + 1));
  auto putWord = [&](size_t at, int v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
  };
  putWord(6, std::max(p.width, 1)), putWord(8, std::max(rows, 1));
  putWord(p.descriptor + 1, 0), putWord(p.descriptor + 3, 0), putWord(p.descriptor + 7, rows);
  std::string data = p.data;
  PutClearCodeFirst(data, U8(b, p.codeSizeAt));
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    out += static_cast<char>(n);
    out.append(data, at, n);
  }
  out += std::string_view("\0\x3B", 2);
  return out;
}

// What stb_image leaves where the picture drew nothing: with a background
// entry other than 0 that entry, opaque, its red and blue exchanged.
std::optional<Pixel> UndrawnColour(std::string_view b) {
  uint32_t background = U8(b, 11);
  if (background == 0) return std::nullopt;
  size_t entry = 13 + 3 * background;
  if (!(U8(b, 10) & 0x80) || background >= (2u << (U8(b, 10) & 7))) return MakePixel(0, 0, 0);
  return MakePixel(U8(b, entry + 2), U8(b, entry + 1), U8(b, entry));
}

}  // namespace

DecodeResult DecodeGif(std::string_view b, int64_t maxPixels, Image& out) {
  int width = Word(b, 6), height = Word(b, 8);
  if (int64_t{width} * height > maxPixels) return DecodeResult::kTooLarge;
  std::optional<FirstPicture> p = FindFirstPicture(b);
  if (!p || width == 0 || height == 0 || U8(b, p->codeSizeAt) > 12) return DecodeWithStb(b, maxPixels, out);
  if (p->x + p->width > width || p->y + p->height > height) return DecodeResult::kBroken;
  int rows = ReachedRows(*p, U8(b, p->codeSizeAt));
  Image drawn;
  DecodeResult result = DecodeWithStb(CutDown(b, *p, rows), maxPixels, drawn);
  if (result != DecodeResult::kDecoded) return result;
  Image screen(width, height);
  if (screen.Null()) return DecodeResult::kTooLarge;
  std::optional<Pixel> undrawn = UndrawnColour(b);
  std::optional<Pixel> background = ScreenBackground(b);
  screen.Fill(undrawn ? *undrawn : background ? *background : 0);
  for (int y = 0; y < p->height; ++y) {
    Pixel* row = screen.Row(p->y + y) + p->x;
    if (y < rows) std::copy_n(drawn.Row(y), p->width, row);
    else std::fill_n(row, p->width, undrawn ? *undrawn : 0);
  }
  out = std::move(screen);
  return DecodeResult::kDecoded;
}

}  // namespace quorel
