#include "graphics/pages.h"
#include "graphics/picture_complete.h"
#include "graphics/picture_decode.h"
#include "graphics/picture_files.h"
#include "regular_file.h"

namespace quorel {

namespace {

// The largest picture file read: the page cap at 4 bytes a pixel, with room for
// headers and rows.
constexpr int64_t kMaxFileBytes = Pages::kMaxPixels * 4 + (1 << 20);

// The picture laid on white: opaque pixels as they are, transparent ones white.
void LayOnWhite(Image& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    Pixel* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) {
      Pixel p = row[x];
      int a = AlphaOf(p);
      if (a == 255) continue;
      auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      row[x] = MakePixel(blend(RedOf(p)), blend(GreenOf(p)), blend(BlueOf(p)));
    }
  }
}

}  // namespace

LoadResult DecodePictureFile(std::string_view bytes, Image& buffer, JpegDecoder jpeg) {
  // A GIF's size is that of its first picture: without one it has none to check.
  if (bytes.substr(0, 4) == "GIF8" && !PictureComplete(bytes)) return LoadResult::kBroken;
  Image picture;
  switch (DecodePicture(bytes, Pages::kMaxPixels, picture, jpeg)) {
    case DecodeResult::kTooLarge: return LoadResult::kTooLarge;
    case DecodeResult::kBroken: return LoadResult::kBroken;
    default: break;
  }
  if (!PictureComplete(bytes)) return LoadResult::kBroken;
  LayOnWhite(picture);
  buffer = std::move(picture);
  return LoadResult::kLoaded;
}

LoadResult LoadPicture(const std::string& path, Image& buffer, JpegDecoder jpeg) {
  int error = 0;
  int fd = regularfile::OpenForReading(path, error);
  if (fd < 0) return LoadResult::kMissing;
  std::string bytes;
  switch (regularfile::ReadAll(fd, kMaxFileBytes, bytes, error)) {
    case regularfile::ReadResult::kTooLarge: return LoadResult::kTooLarge;
    case regularfile::ReadResult::kFailed: return LoadResult::kBroken;
    default: break;
  }
  return DecodePictureFile(bytes, buffer, jpeg);
}

}  // namespace quorel
