// GIF, JPEG and PNG through stb_image, compiled here with only those decoders.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <memory>

#include "graphics/picture_decode.h"

namespace quorel {

DecodeResult DecodeWithStb(std::string_view bytes, int64_t maxPixels, Image& out) {
  if (bytes.size() > INT32_MAX) return DecodeResult::kTooLarge;
  auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return DecodeResult::kBroken;
  if (static_cast<int64_t>(width) * height > maxPixels) return DecodeResult::kTooLarge;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                   stbi_image_free);
  if (!pixels) return DecodeResult::kBroken;
  Image image(width, height);
  if (image.Null()) return DecodeResult::kTooLarge;
  const stbi_uc* p = pixels.get();
  for (int y = 0; y < height; ++y) {
    Pixel* row = image.Row(y);
    for (int x = 0; x < width; ++x, p += 4)
      row[x] = (static_cast<Pixel>(p[3]) << 24) | (static_cast<Pixel>(p[0]) << 16) | (static_cast<Pixel>(p[1]) << 8) | p[2];
  }
  out = std::move(image);
  return DecodeResult::kDecoded;
}

}  // namespace quorel
