/*
 * Tells whether a picture file's bytes reach to the end of its first picture, choosing the check
 * by the file's leading bytes. Reads past the end give 0 instead of failing, so a cut-off header
 * gives small sizes, or a later check fails. Unknown formats count as complete.
 */
#include "graphics/picture_complete.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace quorel {

namespace {

using Bytes = std::string_view;

int64_t Size(Bytes b) { return static_cast<int64_t>(b.size()); }
uint8_t Byte(Bytes b, int64_t at) { return static_cast<uint8_t>(b[static_cast<size_t>(at)]); }

// Little-endian. It gives 0 when the two bytes are not all there.
uint32_t Read16(Bytes b, int64_t at) {
  if (at + 2 > Size(b)) return 0;
  return Byte(b, at) | (static_cast<uint32_t>(Byte(b, at + 1)) << 8);
}

uint32_t Read32(Bytes b, int64_t at) { return Read16(b, at) | (Read16(b, at + 2) << 16); }

bool BmpComplete(Bytes b) {
  // The pixel data offset and the header size. A header size of 12 means the short header with
  // 16-bit fields.
  int64_t offset = Read32(b, 10), header = Read32(b, 14);
  int64_t width, height, bits, compression = 0;
  if (header == 12) {
    width = Read16(b, 18), height = Read16(b, 20), bits = Read16(b, 24);
  } else {
    width = static_cast<int32_t>(Read32(b, 18)), height = static_cast<int32_t>(Read32(b, 22));
    bits = Read16(b, 28), compression = Read32(b, 30);
  }
  bool packed = compression == 0 || compression == 3 || compression == 6;
  // Rows are padded to 4 bytes. For example, 10 pixels at 24 bits give (240 + 31) / 32 * 4 = 32
  // bytes, so 5 rows at offset 54 need 214 bytes.
  int64_t rowBytes = (std::llabs(width) * bits + 31) / 32 * 4;
  // For compression kinds 0, 3 and 6 the size follows from the rows. For other kinds the image
  // size field at 34 is trusted.
  int64_t data = packed ? rowBytes * std::llabs(height) : Read32(b, 34);
  return offset + data <= Size(b);
}

// Skips a chain of GIF data sub-blocks; the position after its terminator, or -1.
int64_t SkipSubBlocks(Bytes b, int64_t at) {
  while (at < Size(b)) {
    int size = Byte(b, at);
    if (size == 0) return at + 1;
    at += 1 + size;
  }
  return -1;
}

bool GifComplete(Bytes b) {
  // A colour table is present when bit 7 is set, and it holds 2^(n+1) entries of 3 bytes. Flags
  // 0x87 give 768 bytes.
  auto tableBytes = [](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
  if (Size(b) < 13) return false;
  int64_t at = 13 + tableBytes(Byte(b, 10));
  while (at >= 0 && at < Size(b)) {
    uint8_t kind = Byte(b, at);
    if (kind == 0x21) {
      // An extension is skipped past its introducer and label, then past its sub-blocks.
      at = SkipSubBlocks(b, at + 2);
    } else if (kind == 0x2C) {
      if (at + 10 > Size(b)) return false;
      // The 10-byte image descriptor and its own colour table. One more byte, the code size, comes
      // before the image's sub-blocks.
      at += 10 + tableBytes(Byte(b, at + 9));
      return SkipSubBlocks(b, at + 1) >= 0;
    } else {
      return false;
    }
  }
  return false;
}

bool IcoComplete(Bytes b) {
  if (Read16(b, 4) == 0) return false;
  // The first directory entry starts at 6. The picture's offset is at +12 and its size at +8, and
  // both must lie within the file.
  return int64_t{Read32(b, 6 + 12)} + Read32(b, 6 + 8) <= Size(b);
}

bool JpegComplete(Bytes b) {
  // The last scan marker must be followed by an end marker.
  size_t scan = b.rfind("\xFF\xDA");
  size_t end = b.rfind("\xFF\xD9");
  return scan != Bytes::npos && end != Bytes::npos && end > scan;
}

bool PngComplete(Bytes b) { return b.rfind("IEND") != Bytes::npos; }

}  // namespace

bool PictureComplete(std::string_view bytes) {
  auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
  if (starts("BM")) return BmpComplete(bytes);
  if (starts("GIF8")) return GifComplete(bytes);
  if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4))) return IcoComplete(bytes);
  if (starts("\xFF\xD8")) return JpegComplete(bytes);
  if (starts("\x89PNG")) return PngComplete(bytes);
  return true;
}

}  // namespace quorel
