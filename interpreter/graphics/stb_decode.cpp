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
// stb_image widens a row of chroma halved across (4:2:2) with the weights of its
// second last pixel swapped. Its own function is renamed where it is defined (the
// function-like macro below), so that the name it assigns stands for this one,
// which widens as libjpeg does: 3/4 of the nearer sample and 1/4 of the further one.
static unsigned char* stbi__resample_row_h_2(unsigned char* out, unsigned char* in, unsigned char*, int w, int);
#define stbi__resample_row_h_2(out, in_near, in_far, w, hs) stbi__resample_row_h_2_replaced(out, in_near, in_far, w, hs)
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
#undef stbi__resample_row_h_2

static unsigned char* stbi__resample_row_h_2(unsigned char* out, unsigned char* in, unsigned char*, int w, int) {
  if (w == 1) {
    out[0] = out[1] = in[0];
    return out;
  }
  out[0] = in[0];
  out[1] = static_cast<unsigned char>((in[0] * 3 + in[1] + 2) >> 2);
  for (int i = 1; i < w - 1; ++i) {
    int near = in[i] * 3;
    out[2 * i] = static_cast<unsigned char>((near + in[i - 1] + 1) >> 2);
    out[2 * i + 1] = static_cast<unsigned char>((near + in[i + 1] + 2) >> 2);
  }
  out[2 * w - 2] = static_cast<unsigned char>((in[w - 1] * 3 + in[w - 2] + 1) >> 2);
  out[2 * w - 1] = in[w - 1];
  return out;
}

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
  bool jpeg = bytes.starts_with("\xFF\xD8");
  if (jpeg && !HuffmanTablesFit(bytes)) return DecodeResult::kBroken;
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
