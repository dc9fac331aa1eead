#include "graphics/picture_decode.h"

namespace quorel {

DecodeResult DecodePicture(std::string_view bytes, int64_t maxPixels, Image& out, JpegDecoder jpeg) {
  auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
  if (starts("BM")) return DecodeBitmap(bytes, maxPixels, out);
  if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4)))
    return DecodeIcon(bytes, maxPixels, out);
  if (jpeg && starts("\xFF\xD8")) return jpeg(bytes, maxPixels, out);
  if (starts("GIF87a") || starts("GIF89a") || starts("\xFF\xD8") || starts("\x89PNG\r\n\x1A\n"))
    return DecodeWithStb(bytes, maxPixels, out);
  return DecodeResult::kBroken;
}

}  // namespace quorel
