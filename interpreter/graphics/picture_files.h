// Reading picture files into the loading buffer and writing pages as bitmap files.
#pragma once
#include <string>
#include <string_view>

#include "graphics/image.h"
#include "graphics/picture_decode.h"
#include "language/value.h"

namespace quorel {

enum class LoadResult { kLoaded, kMissing, kBroken, kTooLarge };

// Reads a BMP, GIF, JPEG, PNG or ICO (or CUR) file (the first picture of it) into
// `buffer`, which takes its size; transparent parts become white. Pictures of
// more than Pages::kMaxPixels pixels are refused before they are decoded.
LoadResult LoadPicture(const std::string& path, Image& buffer, JpegDecoder jpeg = nullptr);
// The same for the bytes of a file already read.
LoadResult DecodePictureFile(std::string_view bytes, Image& buffer, JpegDecoder jpeg = nullptr);

// Writes the image as an uncompressed 24-bit BMP file; 0 or the errno of the failure.
int SaveBitmap(const Image& image, const std::string& path);

}  // namespace quorel
