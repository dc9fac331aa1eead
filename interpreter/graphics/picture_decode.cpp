/*
 * Picks a decoder by the file's leading bytes, and anything unknown is broken. JPEG goes to the
 * platform's decoder when one is given. Otherwise it goes to stb_image, after arithmetic-coded
 * files are first rewritten in Huffman code. The rewriting's failure result is passed on
 * unchanged.
 */
#include "graphics/picture_decode.h"

namespace quorel {

namespace {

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
