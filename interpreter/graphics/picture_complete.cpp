#include "graphics/picture_complete.h"

#include <cstdint>
#include <cstdlib>

namespace quorel {

namespace {

uint8_t Byte(const QByteArray& b, int64_t at) { return static_cast<uint8_t>(b.at(static_cast<qsizetype>(at))); }

uint32_t Read16(const QByteArray& b, int64_t at) {
  if (at + 2 > b.size()) return 0;
  return Byte(b, at) | (static_cast<uint32_t>(Byte(b, at + 1)) << 8);
}

uint32_t Read32(const QByteArray& b, int64_t at) { return Read16(b, at) | (Read16(b, at + 2) << 16); }

bool BmpComplete(const QByteArray& b) {
  int64_t offset = Read32(b, 10), header = Read32(b, 14);
  int64_t width, height, bits, compression = 0;
  if (header == 12) {
    width = Read16(b, 18), height = Read16(b, 20), bits = Read16(b, 24);
  } else {
    width = static_cast<int32_t>(Read32(b, 18)), height = static_cast<int32_t>(Read32(b, 22));
    bits = Read16(b, 28), compression = Read32(b, 30);
  }
  bool packed = compression == 0 || compression == 3 || compression == 6;
  int64_t rowBytes = (std::llabs(width) * bits + 31) / 32 * 4;
  int64_t data = packed ? rowBytes * std::llabs(height) : Read32(b, 34);
  return offset + data <= b.size();
}

// Skips a chain of GIF data sub-blocks; the position after its terminator, or -1.
int64_t SkipSubBlocks(const QByteArray& b, int64_t at) {
  while (at < b.size()) {
    int size = Byte(b, at);
    if (size == 0) return at + 1;
    at += 1 + size;
  }
  return -1;
}

bool GifComplete(const QByteArray& b) {
  auto tableBytes = [](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
  if (b.size() < 13) return false;
  int64_t at = 13 + tableBytes(Byte(b, 10));
  while (at >= 0 && at < b.size()) {
    uint8_t kind = Byte(b, at);
    if (kind == 0x21) {
      at = SkipSubBlocks(b, at + 2);
    } else if (kind == 0x2C) {
      if (at + 10 > b.size()) return false;
      at += 10 + tableBytes(Byte(b, at + 9));
      return SkipSubBlocks(b, at + 1) >= 0;
    } else {
      return false;
    }
  }
  return false;
}

bool IcoComplete(const QByteArray& b) {
  if (Read16(b, 4) == 0) return false;
  return int64_t{Read32(b, 6 + 12)} + Read32(b, 6 + 8) <= b.size();
}

bool JpegComplete(const QByteArray& b) {
  qsizetype scan = b.lastIndexOf(QByteArrayView("\xFF\xDA"));
  return scan >= 0 && b.lastIndexOf(QByteArrayView("\xFF\xD9")) > scan;
}

bool PngComplete(const QByteArray& b) { return b.lastIndexOf(QByteArrayView("IEND")) >= 0; }

}  // namespace

bool PictureComplete(const QByteArray& format, const QByteArray& bytes) {
  if (format == "bmp" || format == "dib") return BmpComplete(bytes);
  if (format == "gif") return GifComplete(bytes);
  if (format == "ico" || format == "cur") return IcoComplete(bytes);
  if (format == "jpeg" || format == "jpg") return JpegComplete(bytes);
  if (format == "png") return PngComplete(bytes);
  return true;
}

}  // namespace quorel
