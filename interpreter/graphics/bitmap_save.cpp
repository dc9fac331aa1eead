#include <cerrno>
#include <cstdio>
#include <vector>

#include "graphics/picture_files.h"
#include "regular_file.h"

namespace quorel {

namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<uint8_t> Header(int width, int height, uint32_t rowBytes) {
  uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> h;
  h.push_back('B');
  h.push_back('M');
  Put32(h, kHeaderBytes + imageBytes);
  Put32(h, 0);
  Put32(h, kHeaderBytes);
  Put32(h, 40);
  Put32(h, static_cast<uint32_t>(width));
  Put32(h, static_cast<uint32_t>(height));  // positive: rows run bottom-up
  Put16(h, 1);
  Put16(h, 24);
  Put32(h, 0);  // no compression
  Put32(h, imageBytes);
  Put32(h, kPixelsPerMetre);
  Put32(h, kPixelsPerMetre);
  Put32(h, 0);
  Put32(h, 0);
  return h;
}

}  // namespace

int SaveBitmap(const Image& image, const std::string& path) {
  int openError = EIO;
  std::FILE* file = regularfile::OpenStreamForWriting(path, openError);
  if (!file) return openError;
  int width = image.Width(), height = image.Height();
  uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> bytes = Header(width, height, rowBytes);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::vector<uint8_t> row(rowBytes, 0);
  for (int y = height - 1; ok && y >= 0; --y) {
    const Pixel* pixels = image.Row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(BlueOf(pixels[x]));
      row[3 * x + 1] = static_cast<uint8_t>(GreenOf(pixels[x]));
      row[3 * x + 2] = static_cast<uint8_t>(RedOf(pixels[x]));
    }
    ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
  }
  int error = ok ? 0 : (errno ? errno : EIO);
  if (std::fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
  return error;
}

}  // namespace quorel
