// Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits a pixel, run-length compressed
// 4 and 8 bits, colour masks, rows bottom-up or top-down.
#include <array>
#include <cstdlib>
#include <vector>

#include "graphics/picture_decode.h"

namespace quorel {

namespace {

// Values of the header's compression field; Supported rejects any other value.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

struct Reader {
  std::string_view b;
  // Written so that at + n cannot wrap around: false whenever the n bytes starting at at do not
  // all lie in b.
  bool Has(size_t at, size_t n) const { return at <= b.size() && n <= b.size() - at; }
  // Bytes past the end read as 0, so the wider reads never go out of bounds; callers check Has
  // before they rely on the values.
  uint32_t U8(size_t at) const { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }
  // Little-endian, as the format stores every field.
  uint32_t U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
  uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }
};

// One colour channel held under a mask: its value brought to 0..255 the way the
// desktop's decoder always did (value times 256 / (channel maximum + 1)), which
// for a channel wider than 8 bits keeps its top 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t scale = 0;     // for channels of up to 8 bits
  uint64_t levels = 256;  // channel maximum + 1, for wider ones

  // The shift is the position of the mask's lowest set bit. For 0x7C00 this gives shift 10, levels
  // 32 and scale 8, so level 31 becomes 248. A 10-bit mask has levels 1024 and scale 0, so Of uses
  // level * 256 / 1024, and 1023 becomes 255. A zero mask makes Of always 0.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    levels = (m >> shift) + uint64_t{1};
    scale = static_cast<uint32_t>(256 / levels);
  }
  uint32_t Of(uint32_t v) const {
    uint64_t level = (v & mask) >> shift;
    return static_cast<uint32_t>(std::min<uint64_t>(scale ? level * scale : level * 256 / levels, 255));
  }
};

struct Header {
  int64_t width = 0, height = 0;
  bool topDown = false;
  uint32_t bits = 0, compression = kRgb, coloursUsed = 0;
  uint32_t size = 0;  // bytes of the header itself
  Channel red, green, blue, alpha;
  bool hasAlpha = false;
  std::vector<Pixel> palette;
};

// Reads the header at the start of r into h and sets after just past the header, its masks and its
// palette. Returns false when the bytes run short, or when the header size is neither 12 nor at
// least 40.
bool ReadHeader(const Reader& r, Header& h, size_t& after) {
  h.size = r.U32(0);
  if (h.size == 12) {
    if (!r.Has(0, 12)) return false;
    // The 12-byte header holds width and height as unsigned 16-bit fields.
    h.width = r.U16(4), h.height = r.U16(6), h.bits = r.U16(10);
  } else if (h.size >= 40) {
    if (!r.Has(0, h.size)) return false;
    // These fields are signed 32-bit; a negative height marks rows that are stored top-down.
    h.width = static_cast<int32_t>(r.U32(4));
    h.height = static_cast<int32_t>(r.U32(8));
    h.bits = r.U16(14);
    h.compression = r.U32(16);
    h.coloursUsed = r.U32(32);
  } else {
    return false;
  }
  if (h.height < 0) h.topDown = true, h.height = -h.height;
  after = h.size;
  bool masks = h.compression == kBitfields || h.compression == kAlphaBitfields;
  if (masks) {
    // In the 40-byte header the masks follow it; the longer headers hold them.
    size_t at = 40;
    int count = h.compression == kAlphaBitfields ? 4 : 3;
    if (h.size == 40) after += 4 * count;
    if (!r.Has(at, 4 * count)) return false;
    h.red = Channel(r.U32(at)), h.green = Channel(r.U32(at + 4)), h.blue = Channel(r.U32(at + 8));
    // The alpha mask is read when the compression names four masks, or when a header of 56 bytes
    // or more holds one.
    uint32_t a = count == 4 || h.size >= 56 ? r.U32(at + 12) : 0;
    if (a) h.alpha = Channel(a), h.hasAlpha = true;
  } else if (h.bits == 16) {
    // Without masks, 16 bits a pixel means five bits each of red, green and blue, and 32 bits
    // means one byte each, with no alpha.
    h.red = Channel(0x7C00), h.green = Channel(0x03E0), h.blue = Channel(0x001F);
  } else if (h.bits == 32) {
    h.red = Channel(0xFF0000), h.green = Channel(0xFF00), h.blue = Channel(0xFF);
  }
  if (h.bits <= 8) {
    // The palette has coloursUsed entries, or 2^bits entries when that field is 0. The 12-byte
    // header stores 3 bytes an entry and the others 4, each in blue, green, red order.
    uint32_t count = h.coloursUsed ? h.coloursUsed : 1u << h.bits;
    if (count > 256) return false;
    size_t entry = h.size == 12 ? 3 : 4;
    if (!r.Has(after, count * entry)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = after + i * entry;
      h.palette.push_back(MakePixel(r.U8(at + 2), r.U8(at + 1), r.U8(at)));
    }
    after += count * entry;
    // Padded to 256 black entries, so any index a 1-, 4- or 8-bit pixel can hold stays inside the
    // palette.
    h.palette.resize(256, MakePixel(0, 0, 0));
  }
  return true;
}

// Only these pairs of compression and bits a pixel are decoded; DecodeBody treats any other pair
// as broken.
bool Supported(const Header& h) {
  switch (h.compression) {
    case kRgb: return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    case kRle8: return h.bits == 8;
    case kRle4: return h.bits == 4;
    case kBitfields:
    case kAlphaBitfields: return h.bits == 16 || h.bits == 32;
    default: return false;
  }
}

Pixel Masked(const Header& h, uint32_t v) {
  uint32_t a = h.hasAlpha ? h.alpha.Of(v) : 255;
  // Packed as alpha, red, green and blue from the high byte down; alpha is 255 when there is no
  // alpha mask.
  return (a << 24) | (h.red.Of(v) << 16) | (h.green.Of(v) << 8) | h.blue.Of(v);
}

// Rows as stored, each padded to four bytes.
bool ReadPacked(const Reader& r, size_t at, const Header& h, Image& out) {
  // The bits of a row are rounded up to whole 32-bit words: 3 pixels of 24 bits make 72 bits,
  // which takes 12 bytes.
  size_t rowBytes = static_cast<size_t>((h.width * h.bits + 31) / 32 * 4);
  // Every row must be present before any row is read.
  if (!r.Has(at, rowBytes * static_cast<size_t>(h.height))) return false;
  for (int64_t j = 0; j < h.height; ++j) {
    size_t row = at + static_cast<size_t>(j) * rowBytes;
    // A bottom-up file stores the last image row first.
    Pixel* p = out.Row(static_cast<int>(h.topDown ? j : h.height - 1 - j));
    for (int64_t i = 0; i < h.width; ++i) {
      switch (h.bits) {
        // The leftmost pixel sits in the highest bit, and with 4 bits in the high nibble.
        case 1: p[i] = h.palette[(r.U8(row + i / 8) >> (7 - i % 8)) & 1]; break;
        case 4: p[i] = h.palette[(r.U8(row + i / 2) >> (i % 2 ? 0 : 4)) & 15]; break;
        case 8: p[i] = h.palette[r.U8(row + i)]; break;
        case 16: p[i] = Masked(h, r.U16(row + 2 * i)); break;
        // Stored in blue, green, red order.
        case 24: p[i] = MakePixel(r.U8(row + 3 * i + 2), r.U8(row + 3 * i + 1), r.U8(row + 3 * i)); break;
        default: p[i] = Masked(h, r.U32(row + 4 * i)); break;
      }
    }
  }
  return true;
}

// Run-length data: runs of one index (two alternating ones for 4 bits), literal
// runs, and escapes for line end, picture end and moving on. Pixels the data
// never reach take palette entry 0.
bool ReadRunLength(const Reader& r, size_t at, const Header& h, Image& out) {
  bool four = h.compression == kRle4;
  // Pixels that no run reaches keep palette entry 0.
  out.Fill(h.palette[0]);
  int64_t x = 0, y = 0;
  auto put = [&](uint32_t index) {
    // Pixels beyond the image are dropped, but x still advances, so a later run on the same line
    // lands where the data places it.
    if (x < h.width && y < h.height)
      out.Row(static_cast<int>(h.topDown ? y : h.height - 1 - y))[x] = h.palette[index];
    ++x;
  };
  while (y < h.height) {
    if (!r.Has(at, 2)) return false;
    uint32_t count = r.U8(at), value = r.U8(at + 1);
    at += 2;
    if (count > 0) {
      // A run of count pixels; with 4 bits they alternate between the high and the low nibble of
      // value.
      for (uint32_t k = 0; k < count; ++k) put(four ? (k % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      // Escape 0 ends the line, 1 ends the picture, and 2 moves right and down by the next two
      // bytes.
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (!r.Has(at, 2)) return false;
      x += r.U8(at), y += r.U8(at + 1);
      at += 2;
    } else {
      // Any other escape is a literal run of value pixels, packed two to a byte with 4 bits.
      size_t bytes = four ? (value + 1) / 2 : value;
      if (!r.Has(at, bytes)) return false;
      for (uint32_t k = 0; k < value; ++k) {
        uint32_t byte = r.U8(at + (four ? k / 2 : k));
        put(four ? (k % 2 ? byte & 15 : byte >> 4) : byte);
      }
      // The literal bytes are padded to an even count, so 3 bytes take up 4.
      at += (bytes + 1) & ~size_t{1};
    }
  }
  // Reaching the last row without the end escape also counts as success.
  return true;
}

// Icons: under the colours, one bit a pixel, set where the icon is transparent.
void ApplyMask(const Reader& r, size_t at, const Header& h, Image& out) {
  // One bit a pixel, with each row padded to four bytes.
  size_t rowBytes = static_cast<size_t>((h.width + 31) / 32 * 4);
  // A mask that is cut short is simply not applied; it does not fail the decode.
  if (!r.Has(at, rowBytes * static_cast<size_t>(h.height))) return;
  for (int64_t j = 0; j < h.height; ++j) {
    // Mask rows are always read bottom-up.
    Pixel* p = out.Row(static_cast<int>(h.height - 1 - j));
    for (int64_t i = 0; i < h.width; ++i)
      if ((r.U8(at + j * rowBytes + i / 8) >> (7 - i % 8)) & 1) p[i] = 0;
  }
}

DecodeResult DecodeBody(const Reader& r, const Header& h, size_t dataAt, int64_t maxPixels, bool withMask,
                        Image& out) {
  if (!Supported(h) || h.width <= 0 || h.height <= 0) return DecodeResult::kBroken;
  // Width and height each fit in 32 bits, so their product cannot overflow int64 before this size
  // check.
  if (h.width * h.height > maxPixels) return DecodeResult::kTooLarge;
  Image image(static_cast<int>(h.width), static_cast<int>(h.height));
  // An image that could not be made is reported as too large.
  if (image.Null()) return DecodeResult::kTooLarge;
  bool ok = h.compression == kRle8 || h.compression == kRle4 ? ReadRunLength(r, dataAt, h, image)
                                                               : ReadPacked(r, dataAt, h, image);
  if (!ok) return DecodeResult::kBroken;
  if (withMask && !h.hasAlpha) {
    // The mask starts right after the colour data, measured as packed rows.
    size_t colourBytes = static_cast<size_t>((h.width * h.bits + 31) / 32 * 4) * static_cast<size_t>(h.height);
    ApplyMask(r, dataAt + colourBytes, h, image);
  }
  // out is changed only when decoding succeeds.
  out = std::move(image);
  return DecodeResult::kDecoded;
}

}  // namespace

DecodeResult DecodeBitmap(std::string_view bytes, int64_t maxPixels, Image& out) {
  Reader file{bytes};
  // Needs the 14-byte file header and at least a 12-byte info header, and the file must start with
  // BM.
  if (!file.Has(0, 14 + 12) || bytes.substr(0, 2) != "BM") return DecodeResult::kBroken;
  // Offsets in this reader are counted from the start of the info header.
  Reader dib{bytes.substr(14)};
  Header h;
  size_t after = 0;
  if (!ReadHeader(dib, h, after)) return DecodeResult::kBroken;
  // Read from byte 10 of the file header. For example, a 40-byte header with 256 colours gives
  // after = 1064. A file offset of 1078 gives dataAt 1064, and any offset below 1078 falls back to
  // 1064 as well.
  uint32_t offset = file.U32(10);
  // An offset that points back into the headers is wrong: the data follow the palette then.
  size_t dataAt = offset >= 14 + after ? offset - 14 : after;
  // A bitmap file carries no transparency mask.
  return DecodeBody(dib, h, dataAt, maxPixels, false, out);
}

// Reads an info header that has no file header in front of it; its data start just after the
// palette.
DecodeResult DecodeDib(std::string_view bytes, int64_t maxPixels, bool withMask, Image& out) {
  Reader dib{bytes};
  Header h;
  size_t after = 0;
  if (!ReadHeader(dib, h, after)) return DecodeResult::kBroken;
  // With a mask, the stored height covers both the colours and the mask, so the picture itself is
  // half that height.
  if (withMask) h.height /= 2;
  if (h.bits == 32 && h.compression == kRgb) {
    // Uncompressed 32-bit pixels take their top byte as alpha here, which also keeps ApplyMask
    // from running.
    h.alpha = Channel(0xFF000000u);
    h.hasAlpha = true;
  }
  return DecodeBody(dib, h, after, maxPixels, withMask, out);
}

}  // namespace quorel
