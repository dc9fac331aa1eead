// JPEG pictures through the system's libjpeg, which the desktop's pictures have
// always come from: the same files keep exactly the same pixels. The library is
// loaded at the first picture; without it every JPEG picture is broken.
#pragma once
#include "graphics/picture_decode.h"

namespace quorel {

DecodeResult DecodeJpegWithLibjpeg(std::string_view bytes, int64_t maxPixels, Image& out);

}  // namespace quorel
