#include "graphics/text.h"

#include <algorithm>

namespace quorel {

namespace {

// Beyond this many faces, or this many bytes of masks, the cache starts over: a
// script that prints every character in huge fonts must not keep them all.
constexpr size_t kMostFaces = 16;
constexpr size_t kMostMaskBytes = 64u << 20;

// Characters of the code page advance at least one pixel each, so no page shows
// more of one line than this; the rest is clipped away in any case.
constexpr size_t kMostVisible = 65536;

char32_t CharacterAt(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000)
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  return c;
}

void Stamp(Image& image, const Glyph& g, int left, int top, Pixel colour) {
  Rect on = Rect{left, top, g.width, g.height}.Intersected(image.Bounds());
  for (int y = on.y; y <= on.Bottom(); ++y) {
    const uint8_t* mask = g.mask.data() + static_cast<size_t>(y - top) * g.width - left;
    Pixel* row = image.Row(y);
    for (int x = on.x; x <= on.Right(); ++x)
      if (mask[x]) row[x] = colour;
  }
}

}  // namespace

int PixelSize(int points) { return std::max(1, (points * 96 + 36) / 72); }

GlyphCache::Face& GlyphCache::FaceOf(const FontSpec& font) {
  if (!faces_.empty() && faces_.front().font == font) return faces_.front();
  auto found = std::find_if(faces_.begin(), faces_.end(), [&](const Face& f) { return f.font == font; });
  if (found != faces_.end()) {
    std::rotate(faces_.begin(), found, found + 1);
    return faces_.front();
  }
  if (faces_.size() >= kMostFaces || maskBytes_ > kMostMaskBytes) {
    faces_.clear();
    maskBytes_ = 0;
  }
  faces_.insert(faces_.begin(), Face{font, source_.Metrics(font), {}});
  return faces_.front();
}

const LineMetrics& GlyphCache::Metrics(const FontSpec& font) { return FaceOf(font).metrics; }

const Glyph& GlyphCache::Find(const FontSpec& font, char32_t character) {
  Face& face = FaceOf(font);
  auto found = face.glyphs.find(character);
  if (found != face.glyphs.end()) return found->second;
  if (maskBytes_ > kMostMaskBytes) {
    for (Face& f : faces_) f.glyphs.clear();
    maskBytes_ = 0;
  }
  Glyph glyph = source_.Render(font, character);
  maskBytes_ += glyph.mask.size();
  return face.glyphs.emplace(character, std::move(glyph)).first->second;
}

Rect DrawText(Image& image, GlyphCache& glyphs, const FontSpec& font, int x, int y, std::u16string_view text,
              Pixel colour) {
  if (text.empty()) return Rect{};
  LineMetrics metrics = glyphs.Metrics(font);
  int baseline = y + metrics.ascent;
  int64_t pen = x;
  Rect ink;
  size_t end = std::min(text.size(), kMostVisible);
  for (size_t i = 0; i < end;) {
    char32_t c = CharacterAt(text, i);
    if (c == U'\t') {
      pen = x + ((pen - x) / kTabStop + 1) * kTabStop;
      continue;
    }
    const Glyph& g = glyphs.Find(font, c);
    if (g.width > 0) {
      int left = static_cast<int>(pen) + g.left, top = baseline + g.top;
      Stamp(image, g, left, top, colour);
      ink = ink.United(Rect{left, top, g.width, g.height});
    }
    pen += g.advance;
    if (pen > int64_t{1} << 30) break;
  }
  int width = static_cast<int>(std::min<int64_t>(pen - x, 1 << 30));
  return Rect{x, y, std::max(width, 1), metrics.lineHeight}.United(ink);
}

}  // namespace quorel
