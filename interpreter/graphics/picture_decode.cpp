#include "graphics/picture_decode.h"

#include <optional>

namespace quorel {

namespace {

uint32_t U8(std::string_view b, size_t at) { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }

// What a GIF's screen shows where its first picture does not reach: the
// background entry of the global colour table, unless that entry is the
// picture's transparent one (then those pixels stay clear, and turn white).
// Transparent pixels inside the picture stay clear either way.
struct GifScreen {
  Pixel background;
  Rect picture;
};

std::optional<GifScreen> GifBackground(std::string_view b) {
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
  auto word = [&](size_t i) { return static_cast<int>(U8(b, i) | U8(b, i + 1) << 8); };
  size_t entry = 13 + 3 * background;
  return GifScreen{MakePixel(U8(b, entry), U8(b, entry + 1), U8(b, entry + 2)),
                   Rect{word(at + 1), word(at + 3), word(at + 5), word(at + 7)}};
}

DecodeResult DecodeGif(std::string_view bytes, int64_t maxPixels, Image& out) {
  DecodeResult result = DecodeWithStb(bytes, maxPixels, out);
  std::optional<GifScreen> screen = GifBackground(bytes);
  if (result != DecodeResult::kDecoded || !screen) return result;
  const Rect& p = screen->picture;
  for (int y = 0; y < out.Height(); ++y) {
    Pixel* row = out.Row(y);
    bool rowInside = y >= p.y && y - p.y < p.height;
    for (int x = 0; x < out.Width(); ++x) {
      bool inside = rowInside && x >= p.x && x - p.x < p.width;
      if (!inside && AlphaOf(row[x]) == 0) row[x] = screen->background;
    }
  }
  return result;
}

// JPEG where the platform has no decoder of its own.
DecodeResult DecodeJpeg(std::string_view bytes, int64_t maxPixels, Image& out) {
  if (!ArithmeticCoded(bytes)) return DecodeWithStb(bytes, maxPixels, out);
  std::string huffman;
  DecodeResult result = HuffmanFromArithmetic(bytes, maxPixels, huffman);
  return result == DecodeResult::kDecoded ? DecodeWithStb(huffman, maxPixels, out) : result;
}

}  // namespace

DecodeResult DecodePicture(std::string_view bytes, int64_t maxPixels, Image& out, JpegDecoder jpeg) {
  auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
  if (starts("BM")) return DecodeBitmap(bytes, maxPixels, out);
  if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4)))
    return DecodeIcon(bytes, maxPixels, out);
  if (starts("GIF87a") || starts("GIF89a")) return DecodeGif(bytes, maxPixels, out);
  if (starts("\xFF\xD8")) return jpeg ? jpeg(bytes, maxPixels, out) : DecodeJpeg(bytes, maxPixels, out);
  if (starts("\x89PNG\r\n\x1A\n")) return DecodeWithStb(bytes, maxPixels, out);
  return DecodeResult::kBroken;
}

}  // namespace quorel
