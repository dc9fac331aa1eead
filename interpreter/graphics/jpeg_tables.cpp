// stb_image fills a Huffman table of 256 codes from the counts a JPEG file declares,
// without checking that they add up to no more: such a file is refused before it.
#include <algorithm>

#include "graphics/picture_decode.h"

namespace quorel {

namespace {

// A byte of the stream; past its end stb_image reads zeros.
uint32_t ByteAt(std::string_view b, size_t at) { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }

// The tables of one DHT segment as stb_image reads them: a header byte, 16 counts and
// as many values as they add up to, while the segment's length lasts.
bool TablesFit(std::string_view b, size_t at, int length) {
  while (length > 0) {
    int codes = 0;
    for (size_t i = 1; i <= 16; ++i) codes += static_cast<int>(ByteAt(b, at + i));
    if (codes > 256) return false;
    at += 17 + static_cast<size_t>(codes);
    length -= 17 + codes;
  }
  return true;
}

}  // namespace

bool HuffmanTablesFit(std::string_view jpeg) {
  size_t at = 2;
  while (at + 1 < jpeg.size()) {
    uint32_t marker = ByteAt(jpeg, at + 1);
    // Coded data, fill bytes, stuffed bytes and markers without a length are passed over.
    if (ByteAt(jpeg, at) != 0xFF || marker == 0xFF) {
      ++at;
    } else if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
    } else if (marker == 0xD9) {
      return true;
    } else {
      int length = static_cast<int>(ByteAt(jpeg, at + 2) << 8 | ByteAt(jpeg, at + 3));
      if (marker == 0xC4 && !TablesFit(jpeg, at + 4, length - 2)) return false;
      at += 2 + static_cast<size_t>(std::max(length, 0));
    }
  }
  return true;
}

}  // namespace quorel
