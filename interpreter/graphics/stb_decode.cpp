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

namespace {

// A channel of 16 bits rounded to 8, as the desktop's PNG reader always did.
uint32_t Narrow(stbi_uc v) { return v; }
uint32_t Narrow(stbi_us v) { return (v + 128u - ((v + 128u) >> 8)) >> 8; }

template <typename Channel>
bool Convert(const stbi_uc* data, int length, Image& image) {
  int width = 0, height = 0, channels = 0;
  Channel* loaded;
  if constexpr (sizeof(Channel) == 2) loaded = stbi_load_16_from_memory(data, length, &width, &height, &channels, 4);
  else loaded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  std::unique_ptr<Channel, void (*)(void*)> pixels(loaded, stbi_image_free);
  if (!pixels || width != image.Width() || height != image.Height()) return false;
  const Channel* p = pixels.get();
  for (int y = 0; y < height; ++y) {
    Pixel* row = image.Row(y);
    for (int x = 0; x < width; ++x, p += 4)
      row[x] = (Narrow(p[3]) << 24) | (Narrow(p[0]) << 16) | (Narrow(p[1]) << 8) | Narrow(p[2]);
  }
  return true;
}

}  // namespace

DecodeResult DecodeWithStb(std::string_view bytes, int64_t maxPixels, Image& out) {
  if (bytes.size() > INT32_MAX) return DecodeResult::kTooLarge;
  auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return DecodeResult::kBroken;
  if (static_cast<int64_t>(width) * height > maxPixels) return DecodeResult::kTooLarge;
  Image image(width, height);
  if (image.Null()) return DecodeResult::kTooLarge;
  bool ok = stbi_is_16_bit_from_memory(data, length) ? Convert<stbi_us>(data, length, image)
                                                     : Convert<stbi_uc>(data, length, image);
  if (!ok) return DecodeResult::kBroken;
  out = std::move(image);
  return DecodeResult::kDecoded;
}

}  // namespace quorel
