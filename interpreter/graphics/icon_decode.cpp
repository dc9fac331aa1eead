// Icon and cursor files: the first picture of the directory, a bitmap with its
// transparency mask or a PNG.
#include "graphics/picture_decode.h"

namespace quorel {

namespace {

uint32_t U8(std::string_view b, size_t at) { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }
uint32_t U16(std::string_view b, size_t at) { return U8(b, at) | (U8(b, at + 1) << 8); }
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

}  // namespace

DecodeResult DecodeIcon(std::string_view bytes, int64_t maxPixels, Image& out) {
  constexpr size_t kDirectory = 6, kEntry = 16;
  if (bytes.size() < kDirectory + kEntry || U16(bytes, 0) != 0 || U16(bytes, 4) == 0) return DecodeResult::kBroken;
  uint32_t size = U32(bytes, kDirectory + 8), offset = U32(bytes, kDirectory + 12);
  if (offset > bytes.size() || size > bytes.size() - offset) return DecodeResult::kBroken;
  std::string_view picture = bytes.substr(offset, size);
  if (picture.substr(0, 4) == "\x89PNG") return DecodeWithStb(picture, maxPixels, out);
  return DecodeDib(picture, maxPixels, true, out);
}

}  // namespace quorel
