/*
 * Decodes JPEG bytes into an Image with libjpeg, which is opened through dlopen on first use.
 * LoadLibjpeg resolves the needed functions once into a static table. DecodeJpegWithLibjpeg
 * installs an error manager whose error_exit jumps back, and Decode reads the header, checks the
 * size and converts each RGB or CMYK scanline to pixels. The decompressor is destroyed on every
 * path that follows the jump point.
 */
#include "jpeg_decoder.h"

#include <dlfcn.h>

#include <csetjmp>
#include <cstdio>
#include <iostream>
#include <vector>

#include <jpeglib.h>

namespace quorel {

namespace {

// libjpeg, loaded at the first JPEG picture rather than with the program.
#define QUOREL_JPEG_FUNCTIONS(X)                                                           \
  X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_mem_src) X(jpeg_read_header)           \
  X(jpeg_start_decompress) X(jpeg_read_scanlines) X(jpeg_finish_decompress) X(jpeg_destroy_decompress)

struct Libjpeg {
#define QUOREL_JPEG_MEMBER(name) decltype(&::name) name;
  QUOREL_JPEG_FUNCTIONS(QUOREL_JPEG_MEMBER)
#undef QUOREL_JPEG_MEMBER
};

// Null when the library or a function is missing (then it says why, once).
const Libjpeg* LoadLibjpeg() {
  static Libjpeg lib;
  // The lambda runs only once, so a failed load is remembered, reported a single time and never
  // retried.
  static const bool loaded = [] {
    void* handle = dlopen("libjpeg.so.62", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::cerr << "quorel: " << dlerror() << "\n";
      return false;
    }
    bool found = true;
#define QUOREL_JPEG_RESOLVE(name) \
  found = (lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name))) != nullptr && found;
    QUOREL_JPEG_FUNCTIONS(QUOREL_JPEG_RESOLVE)
#undef QUOREL_JPEG_RESOLVE
    if (!found) std::cerr << "quorel: libjpeg.so.62 lacks a function of libjpeg\n";
    return found;
  }();
  return loaded ? &lib : nullptr;
}

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

// error_exit must not return, so it jumps to the setjmp in DecodeJpegWithLibjpeg. The cast works
// because base is the first member of ErrorManager.
[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1); }
// Warnings about damaged data say nothing the completeness check does not.
void Quiet(j_common_ptr, int) {}

// The pixels as RGB rows; what can be freed on any way out lives in the caller.
DecodeResult Decode(const Libjpeg& jpeg, jpeg_decompress_struct& info, int64_t maxPixels, Image& out,
                    std::vector<JSAMPLE>& row) {
  jpeg.jpeg_read_header(&info, TRUE);
  // The size is checked before any buffer is made, and the 64-bit product cannot overflow for
  // 32-bit dimensions.
  if (int64_t{info.image_width} * info.image_height > maxPixels) return DecodeResult::kTooLarge;
  // CMYK and YCCK files come out as CMYK; every other color space comes out as RGB.
  info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
  jpeg.jpeg_start_decompress(&info);
  out = Image(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (out.Null()) return DecodeResult::kTooLarge;
  row.resize(static_cast<size_t>(info.output_width) * info.output_components);
  bool cmyk = info.out_color_space == JCS_CMYK;
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    int y = static_cast<int>(info.output_scanline);
    jpeg.jpeg_read_scanlines(&info, rows, 1);
    Pixel* p = out.Row(y);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      const JSAMPLE* s = row.data() + x * info.output_components;
      if (cmyk) {
        // Adobe's files store the inks inverted.
        int k = s[3];
        // Each channel is scaled by K. With samples 200, 100, 0 and K = 255 the pixel is 200, 100,
        // 0, and with K = 0 it is black.
        p[x] = MakePixel(s[0] * k / 255, s[1] * k / 255, s[2] * k / 255);
      } else {
        p[x] = MakePixel(s[0], s[1], s[2]);
      }
    }
  }
  jpeg.jpeg_finish_decompress(&info);
  return DecodeResult::kDecoded;
}

}  // namespace

DecodeResult DecodeJpegWithLibjpeg(std::string_view bytes, int64_t maxPixels, Image& out) {
  const Libjpeg* jpeg = LoadLibjpeg();
  if (!jpeg) return DecodeResult::kBroken;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  Image image;
  std::vector<JSAMPLE> row;
  // volatile keeps a value written before a longjmp readable after setjmp returns 1.
  volatile DecodeResult result = DecodeResult::kBroken;
  info.err = jpeg->jpeg_std_error(&errors.base);
  errors.base.error_exit = Fail;
  errors.base.emit_message = Quiet;
  if (setjmp(errors.escape) == 0) {
    jpeg->jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    jpeg->jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    result = Decode(*jpeg, info, maxPixels, image, row);
  }
  // This line is reached both after decoding and after a jump from Fail, and out changes only on
  // success.
  jpeg->jpeg_destroy_decompress(&info);
  if (result == DecodeResult::kDecoded) out = std::move(image);
  return result;
}

}  // namespace quorel
