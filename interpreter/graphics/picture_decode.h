// Picture files decoded into images: Windows bitmaps and icons by our own code,
// GIF, JPEG and PNG by stb_image. Pixels keep their transparency (alpha).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/image.h"

namespace quorel {

enum class DecodeResult { kDecoded, kBroken, kTooLarge };

// A platform's own JPEG decoder, used in place of stb_image where the platform
// has always decoded JPEG files itself and their pixels must stay as they were.
using JpegDecoder = DecodeResult (*)(std::string_view bytes, int64_t maxPixels, Image& out);

// The first picture of the file; pictures of more than `maxPixels` pixels are
// refused before anything is allocated for them.
DecodeResult DecodePicture(std::string_view bytes, int64_t maxPixels, Image& out, JpegDecoder jpeg = nullptr);

// The parts the formats share, for the decoders of each.
DecodeResult DecodeBitmap(std::string_view bytes, int64_t maxPixels, Image& out);
// A device-independent bitmap as icons hold it: the header without a file header,
// twice the picture's height when `withMask` (the transparency mask follows the colours).
DecodeResult DecodeDib(std::string_view dib, int64_t maxPixels, bool withMask, Image& out);
DecodeResult DecodeIcon(std::string_view bytes, int64_t maxPixels, Image& out);
DecodeResult DecodeGif(std::string_view bytes, int64_t maxPixels, Image& out);
DecodeResult DecodeWithStb(std::string_view bytes, int64_t maxPixels, Image& out);
// Whether every Huffman table a JPEG file declares holds at most 256 codes.
bool HuffmanTablesFit(std::string_view jpeg);
// Whether a JPEG file's coefficients are arithmetic coded, which stb_image cannot read,
// and the file rewritten with the same coefficients in Huffman code.
bool ArithmeticCoded(std::string_view jpeg);
DecodeResult HuffmanFromArithmetic(std::string_view jpeg, int64_t maxPixels, std::string& out);

}  // namespace quorel
