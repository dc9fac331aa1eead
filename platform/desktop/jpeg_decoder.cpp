#include "jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace quorel {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1); }
// Warnings about damaged data say nothing the completeness check does not.
void Quiet(j_common_ptr, int) {}

// The pixels as RGB rows; what can be freed on any way out lives in the caller.
DecodeResult Decode(jpeg_decompress_struct& info, int64_t maxPixels, Image& out, std::vector<JSAMPLE>& row) {
  jpeg_read_header(&info, TRUE);
  if (int64_t{info.image_width} * info.image_height > maxPixels) return DecodeResult::kTooLarge;
  info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  out = Image(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (out.Null()) return DecodeResult::kTooLarge;
  row.resize(static_cast<size_t>(info.output_width) * info.output_components);
  bool cmyk = info.out_color_space == JCS_CMYK;
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, rows, 1);
    Pixel* p = out.Row(y);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      const JSAMPLE* s = row.data() + x * info.output_components;
      if (cmyk) {
        // Adobe's files store the inks inverted.
        int k = s[3];
        p[x] = MakePixel(s[0] * k / 255, s[1] * k / 255, s[2] * k / 255);
      } else {
        p[x] = MakePixel(s[0], s[1], s[2]);
      }
    }
  }
  jpeg_finish_decompress(&info);
  return DecodeResult::kDecoded;
}

}  // namespace

DecodeResult DecodeJpegWithLibjpeg(std::string_view bytes, int64_t maxPixels, Image& out) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  Image image;
  std::vector<JSAMPLE> row;
  volatile DecodeResult result = DecodeResult::kBroken;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = Fail;
  errors.base.emit_message = Quiet;
  if (setjmp(errors.escape) == 0) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    result = Decode(info, maxPixels, image, row);
  }
  jpeg_destroy_decompress(&info);
  if (result == DecodeResult::kDecoded) out = std::move(image);
  return result;
}

}  // namespace quorel
