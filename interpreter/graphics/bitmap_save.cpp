/*
 * Writes an Image as an uncompressed 24-bit BMP file. Header builds the 14-byte file header and
 * 40-byte info header from the width, the height and the padded row size. SaveBitmap then streams
 * the rows bottom-up, in blue, green, red byte order, through a replacefile::Writer, and commits
 * only if every write succeeded. It returns 0 on success, or the error that the open, a write or
 * the commit reported.
 */
#include <vector>

#include "graphics/picture_files.h"
#include "replace_file.h"

namespace quorel {

namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// Little-endian, as BMP requires: Put32 of 0x12345678 emits 78 56 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<uint8_t> Header(int width, int height, uint32_t rowBytes) {
  // Counts the row padding, so each row takes rowBytes and not width * 3.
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

// Written as a new file that replaces the old one when it is complete.
int SaveBitmap(const Image& image, const std::string& path) {
  replacefile::Writer file;
  int error = 0;
  if (!file.Open(path, error)) return error;
  replacefile::EnrollForSignals(&file, false);
  int width = image.Width(), height = image.Height();
  // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 = 16.
  uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> bytes = Header(width, height, rowBytes);
  bool ok = file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size(), error);
  // Allocated once and zero-filled; the loop below never writes the padding bytes, so they stay
  // zero on every row.
  std::vector<uint8_t> row(rowBytes, 0);
  // Runs from the last image row to the first, because the positive height in the header declares
  // bottom-up rows; it stops at the first failed write.
  for (int y = height - 1; ok && y >= 0; --y) {
    const Pixel* pixels = image.Row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(BlueOf(pixels[x]));
      row[3 * x + 1] = static_cast<uint8_t>(GreenOf(pixels[x]));
      row[3 * x + 2] = static_cast<uint8_t>(RedOf(pixels[x]));
    }
    ok = file.Write(reinterpret_cast<const char*>(row.data()), row.size(), error);
  }
  // A failed write skips Commit, so the error from that write is the one returned.
  if (ok) ok = file.Commit(error);
  return ok ? 0 : error;
}

}  // namespace quorel
