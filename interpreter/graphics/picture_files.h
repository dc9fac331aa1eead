// Reading picture files into the loading buffer and writing pages as bitmap files.
#pragma once
#include <string>

#include "graphics/image.h"
#include "language/value.h"

namespace quorel {

enum class LoadResult { kLoaded, kMissing, kBroken, kTooLarge };

// Reads a BMP, GIF, JPEG, PNG or ICO file (the first picture of it) into
// `buffer`, which takes its size; transparent parts become white. Pictures of
// more than Pages::kMaxPixels pixels are refused before they are decoded.
LoadResult LoadPicture(const std::string& path, Image& buffer);

// Writes the image as an uncompressed 24-bit BMP file; 0 or the errno of the failure.
int SaveBitmap(const Image& image, const std::string& path);

}  // namespace quorel
