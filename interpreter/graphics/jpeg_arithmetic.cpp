// JPEG files whose coefficients are arithmetic coded (sequential or progressive),
// rewritten as baseline files of the same coefficients in Huffman code, which
// stb_image decodes. The decoding follows the arithmetic coder of the JPEG
// standard (its annexes D, F and G), the statistics bins as libjpeg lays them out.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/picture_decode.h"

namespace quorel {

namespace {

using Block = std::array<int16_t, 64>;  // coefficients in zigzag order

// The probability estimation table: Qe, next index after an MPS, after an LPS,
// and whether an LPS exchanges the sense of the MPS. Entry 113 is the fixed
// estimate of one half that signs and refinement bits use.
struct Estimate {
  // The Qe estimate, stored as a 16-bit value on the same scale as the interval register.
  uint16_t qe;
  uint8_t nextMps, nextLps, swap;
};
// Indexed by the low seven bits of a bin.
constexpr Estimate kEstimates[114] = {
    {0x5a1d, 1, 1, 1},     {0x2586, 2, 14, 0},    {0x1114, 3, 16, 0},    {0x080b, 4, 18, 0},
    {0x03d8, 5, 20, 0},    {0x01da, 6, 23, 0},    {0x00e5, 7, 25, 0},    {0x006f, 8, 28, 0},
    {0x0036, 9, 30, 0},    {0x001a, 10, 33, 0},   {0x000d, 11, 35, 0},   {0x0006, 12, 9, 0},
    {0x0003, 13, 10, 0},   {0x0001, 13, 12, 0},   {0x5a7f, 15, 15, 1},   {0x3f25, 16, 36, 0},
    {0x2cf2, 17, 38, 0},   {0x207c, 18, 39, 0},   {0x17b9, 19, 40, 0},   {0x1182, 20, 42, 0},
    {0x0cef, 21, 43, 0},   {0x09a1, 22, 45, 0},   {0x072f, 23, 46, 0},   {0x055c, 24, 48, 0},
    {0x0406, 25, 49, 0},   {0x0303, 26, 51, 0},   {0x0240, 27, 52, 0},   {0x01b1, 28, 54, 0},
    {0x0144, 29, 56, 0},   {0x00f5, 30, 57, 0},   {0x00b7, 31, 59, 0},   {0x008a, 32, 60, 0},
    {0x0068, 33, 62, 0},   {0x004e, 34, 63, 0},   {0x003b, 35, 32, 0},   {0x002c, 9, 33, 0},
    {0x5ae1, 37, 37, 1},   {0x484c, 38, 64, 0},   {0x3a0d, 39, 65, 0},   {0x2ef1, 40, 67, 0},
    {0x261f, 41, 68, 0},   {0x1f33, 42, 69, 0},   {0x19a8, 43, 70, 0},   {0x1518, 44, 72, 0},
    {0x1177, 45, 73, 0},   {0x0e74, 46, 74, 0},   {0x0bfb, 47, 75, 0},   {0x09f8, 48, 77, 0},
    {0x0861, 49, 78, 0},   {0x0706, 50, 79, 0},   {0x05cd, 51, 48, 0},   {0x04de, 52, 50, 0},
    {0x040f, 53, 50, 0},   {0x0363, 54, 51, 0},   {0x02d4, 55, 52, 0},   {0x025c, 56, 53, 0},
    {0x01f8, 57, 54, 0},   {0x01a4, 58, 55, 0},   {0x0160, 59, 56, 0},   {0x0125, 60, 57, 0},
    {0x00f6, 61, 58, 0},   {0x00cb, 62, 59, 0},   {0x00ab, 63, 61, 0},   {0x008f, 32, 61, 0},
    {0x5b12, 65, 65, 1},   {0x4d04, 66, 80, 0},   {0x412c, 67, 81, 0},   {0x37d8, 68, 82, 0},
    {0x2fe8, 69, 83, 0},   {0x293c, 70, 84, 0},   {0x2379, 71, 86, 0},   {0x1edf, 72, 87, 0},
    {0x1aa9, 73, 87, 0},   {0x174e, 74, 72, 0},   {0x1424, 75, 72, 0},   {0x119c, 76, 74, 0},
    {0x0f6b, 77, 74, 0},   {0x0d51, 78, 75, 0},   {0x0bb6, 79, 77, 0},   {0x0a40, 48, 77, 0},
    {0x5832, 81, 80, 1},   {0x4d1c, 82, 88, 0},   {0x438e, 83, 89, 0},   {0x3bdd, 84, 90, 0},
    {0x34ee, 85, 91, 0},   {0x2eae, 86, 92, 0},   {0x299a, 87, 93, 0},   {0x2516, 71, 86, 0},
    {0x5570, 89, 88, 1},   {0x4ca9, 90, 95, 0},   {0x44d9, 91, 96, 0},   {0x3e22, 92, 97, 0},
    {0x3824, 93, 99, 0},   {0x32b4, 94, 99, 0},   {0x2e17, 86, 93, 0},   {0x56a8, 96, 95, 1},
    {0x4f46, 97, 101, 0},  {0x47e5, 98, 102, 0},  {0x41cf, 99, 103, 0},  {0x3c3d, 100, 104, 0},
    {0x375e, 93, 99, 0},   {0x5231, 102, 105, 0}, {0x4c0f, 103, 106, 0}, {0x4639, 104, 107, 0},
    {0x415e, 99, 103, 0},  {0x5627, 106, 105, 1}, {0x50e7, 107, 108, 0}, {0x4b85, 103, 109, 0},
    {0x5597, 109, 110, 0}, {0x504f, 107, 111, 0}, {0x5a10, 111, 110, 1}, {0x5522, 109, 112, 0},
    {0x59eb, 111, 112, 1}, {0x5a1d, 113, 113, 0},
};

// A statistics bin: the index into the table and the sense of the MPS (bit 7).
using Bin = uint8_t;
// Entry 113 leads back to itself after either symbol and does not swap the sense, so a bin
// starting here never adapts.
constexpr Bin kFixedHalf = 113;

// The arithmetic decoder over one entropy-coded segment; past its end, and from
// a marker on, it reads zeros.
class ArithmeticReader {
 public:
  // Decoding starts at `at`. DecodeScan passes a view cut at the scan's end, so any bytes after it
  // read as zeros.
  ArithmeticReader(std::string_view data, size_t at) : data_(data), at_(at) {}

  // With ct at -16, the next Decode loads two bytes before any decision. The first pass leaves ct
  // at -8, the second brings it to -1 and then 0, setting the interval to 0x8000, and the
  // following doubling makes it 0x10000.
  void Restart() { c_ = 0, a_ = 0, ct_ = -16; }
  // Once a marker is met, the position stays on its 0xFF, which is where the search for a restart
  // marker picks up.
  size_t Position() const { return at_; }
  // Clearing the marker flag lets bytes flow again after the reader is moved past a restart
  // marker.
  void Seek(size_t at) { at_ = at, marker_ = false; }

  // Decodes one binary decision with the estimate held in `bin`. It updates `bin` in place, so
  // each call moves that context's state on, and it returns the decided symbol.
  int Decode(Bin& bin) {
    // Renormalisation: the interval is doubled until it reaches at least 0x8000, and a new byte
    // enters the code register whenever the bit count runs out.
    while (a_ < 0x8000) {
      if (--ct_ < 0) {
        c_ = (c_ << 8) | NextByte();
        if ((ct_ += 8) < 0 && ++ct_ == 0) a_ = 0x8000;
      }
      a_ <<= 1;
    }
    // Bit 7 is the symbol currently taken as more probable; the low seven bits pick the estimate.
    int sense = bin;
    const Estimate& e = kEstimates[sense & 0x7F];
    int64_t qe = e.qe;
    int64_t temp = a_ - qe;
    a_ = temp;
    // Shifting by ct lines the lower subinterval up with the bits of c already in the register.
    temp <<= ct_;
    auto afterMps = [&] { bin = static_cast<Bin>((sense & 0x80) ^ e.nextMps); };
    auto afterLps = [&] {
      bin = static_cast<Bin>((sense & 0x80) ^ e.nextLps ^ (e.swap ? 0x80 : 0));
      sense ^= 0x80;
    };
    // The code lies in the upper subinterval, whose size is Qe. Whichever of the two parts is
    // larger counts as the more probable symbol.
    if (c_ >= temp) {
      c_ -= temp;
      if (a_ < qe) {
        a_ = qe;
        afterMps();
      } else {
        a_ = qe;
        afterLps();
      }
    } else if (a_ < 0x8000) {
      if (a_ < qe) afterLps();
      else afterMps();
    }
    // After a less probable symbol the sense was flipped, so the bit returned is that symbol.
    return sense >> 7;
  }

 private:
  // A 0xFF followed by zero is a stuffed data byte, and extra 0xFF fill bytes before it are
  // skipped. A 0xFF followed by anything else is a marker and ends the data.
  int NextByte() {
    if (marker_ || at_ >= data_.size()) return 0;
    int byte = static_cast<uint8_t>(data_[at_]);
    if (byte != 0xFF) return ++at_, byte;
    size_t next = at_ + 1;
    while (next < data_.size() && static_cast<uint8_t>(data_[next]) == 0xFF) ++next;
    if (next < data_.size() && data_[next] == 0) {
      at_ = next + 1;
      return 0xFF;
    }
    marker_ = true;  // the position stays on the marker
    return 0;
  }

  std::string_view data_;
  size_t at_;
  // Once set, every read gives zero until Seek.
  bool marker_ = false;
  // c is the code register, a the interval size, and ct the count of bits that can still be
  // shifted before a byte is read; ct is negative while the first bytes load.
  int64_t c_ = 0, a_ = 0;
  int ct_ = -16;
};

// One colour component: its sampling factors and every coefficient block decoded so far. Scans
// fill the blocks in and WriteScans reads them.
struct Component {
  int id = 0, h = 1, v = 1;
  int blocksWide = 0, blocksHigh = 0;  // of the whole MCUs
  int codedWide = 0, codedHigh = 0;    // of the component's own samples
  std::vector<Block> blocks;
  // Blocks lie row by row with blocksWide to a row. Non-interleaved scans use this stride too,
  // even though they walk only the coded part.
  Block& At(int bx, int by) { return blocks[static_cast<size_t>(by) * blocksWide + bx]; }
};

// What the frame header, conditioning and restart segments declare, shared by every scan of the
// file.
struct Frame {
  bool progressive = false;
  int width = 0, height = 0, hMax = 1, vMax = 1, mcusWide = 0, mcusHigh = 0;
  std::vector<Component> components;
  int restartInterval = 0;
  // Per table: the DC lower and upper bounds and the AC split. These values hold until a
  // conditioning segment sets them.
  std::array<int, 4> dcLow{}, dcHigh{1, 1, 1, 1}, acSplit{5, 5, 5, 5};
};

struct ScanPart {
  // Points into the frame's component vector. ReadFrame fills that vector once, and a second frame
  // is refused, so the vector does not grow while scans hold these pointers.
  Component* component;
  int dcTable, acTable;
};

struct Scan {
  std::vector<ScanPart> parts;
  // start and end are the spectral range in zigzag positions, and high and low are the successive
  // approximation bits. A sequential scan keeps 0 to 63 with no shift.
  int start = 0, end = 63, high = 0, low = 0;
};

// The statistics and predictions of one scan, cleared at its start and at each restart.
struct ScanState {
  // Per table, 64 DC bins and 256 AC bins. lastDc and dcContext are kept per part of the scan, not
  // per component.
  std::array<std::array<Bin, 64>, 4> dc{};
  std::array<std::array<Bin, 256>, 4> ac{};
  std::array<int32_t, 4> lastDc{}, dcContext{};
  Bin fixed = kFixedHalf;
  bool broken = false;  // a damaged code: the blocks up to the next restart stay as they are
};

// A magnitude category reaching 2^15 cannot fit a coefficient, so decoding stops there.
constexpr int32_t kLargest = 1 << 15;

// Decodes the blocks of one scan. DecodeScan calls Reset first and after each restart, then calls
// DecodeBlock in the scan's block order.
class ScanDecoder {
 public:
  ScanDecoder(const Frame& f, const Scan& s, ArithmeticReader& r) : frame_(f), scan_(s), reader_(r) {}

  // In progressive files, DC statistics and predictions are cleared only in a first DC scan, and
  // AC statistics only in AC scans, since these are the scans that read them.
  void Reset() {
    for (size_t i = 0; i < scan_.parts.size(); ++i) {
      const ScanPart& p = scan_.parts[i];
      if (!frame_.progressive || (scan_.start == 0 && scan_.high == 0)) {
        state_.dc[p.dcTable].fill(0);
        state_.lastDc[i] = state_.dcContext[i] = 0;
      }
      if (!frame_.progressive || scan_.start > 0) state_.ac[p.acTable].fill(0);
    }
    state_.broken = false;
    reader_.Restart();
  }

  void DecodeBlock(size_t part, Block& block) {
    if (state_.broken) return;
    const ScanPart& p = scan_.parts[part];
    if (!frame_.progressive) {
      DcFirst(part, p.dcTable, block);
      if (!state_.broken) AcFirst(p.acTable, block);
    } else if (scan_.start == 0) {
      // DC refinement adds one bit at position `low`, decided with the fixed half bin.
      if (scan_.high == 0) DcFirst(part, p.dcTable, block);
      else if (reader_.Decode(state_.fixed)) block[0] = static_cast<int16_t>(block[0] | (1 << scan_.low));
    } else if (scan_.high == 0) {
      AcFirst(p.acTable, block);
    } else {
      AcRefine(p.acTable, block);
    }
  }

 private:
  // Doubles the category's top bit `m` while the bins from `st` on say so; false
  // (and the scan damaged) when it grows too large.
  bool Widen(Bin*& st, int32_t& m) {
    // Each further yes doubles m and moves to the next bin. For example, m = 1 followed by yes,
    // yes and then no ends at m = 4.
    while (reader_.Decode(*st)) {
      if ((m <<= 1) == kLargest) {
        state_.broken = true;
        return false;
      }
      ++st;
    }
    return true;
  }

  // The magnitude with top bit `m`: the bits below it from the bin 14 after `st`, plus one.
  int32_t Magnitude(Bin* st, int32_t m) {
    // Example: m = 4 with the bits 1 then 0 gives 4|2 = 6, returned as 7. A category m of 1 or
    // more covers magnitudes m+1 to 2m, and m = 0 gives 1.
    int32_t v = m;
    st += 14;
    while (m >>= 1)
      if (reader_.Decode(*st)) v |= m;
    return v + 1;
  }

  void DcFirst(size_t part, int table, Block& block) {
    std::array<Bin, 64>& stats = state_.dc[table];
    // The previous difference of this part picks one of five groups of bins, starting at 0, 4, 8,
    // 12 or 16.
    Bin* st = &stats[state_.dcContext[part]];
    // A zero difference leaves the prediction as it is and resets the context.
    if (reader_.Decode(*st) == 0) {
      state_.dcContext[part] = 0;
    } else {
      int sign = reader_.Decode(st[1]);
      // Bins 2 and 3 of the group hold the first magnitude decision, for a positive and a negative
      // difference respectively.
      st += 2 + sign;
      int32_t m = reader_.Decode(*st);
      if (m != 0) {
        // Magnitude categories beyond the first are shared by all contexts, from bin 20 on.
        st = &stats[20];
        if (!Widen(st, m)) return;
      }
      // Example with the default bounds 0 and 1: the thresholds come out as 0 and 1. An m of 0 or
      // 1 (magnitude 1 or 2) picks the small context 4 or 8, and m of 2 or more picks the large
      // context 12 or 16.
      if (m < ((1 << frame_.dcLow[table]) >> 1)) state_.dcContext[part] = 0;
      else if (m > ((1 << frame_.dcHigh[table]) >> 1)) state_.dcContext[part] = 12 + sign * 4;
      else state_.dcContext[part] = 4 + sign * 4;
      int32_t v = Magnitude(st, m);
      state_.lastDc[part] += sign ? -v : v;
    }
    // The prediction keeps the unshifted value. The shift by `low` is done on an unsigned copy, so
    // a negative value is shifted as its bit pattern.
    block[0] = static_cast<int16_t>(static_cast<uint32_t>(state_.lastDc[part]) << scan_.low);
  }

  void AcFirst(int table, Block& block) {
    std::array<Bin, 256>& stats = state_.ac[table];
    // Position 0 is the DC coefficient, so a sequential scan starts its AC run at 1. Each position
    // k has three bins starting at 3*(k-1).
    for (int k = std::max(scan_.start, 1); k <= scan_.end; ++k) {
      Bin* st = &stats[3 * (k - 1)];
      if (reader_.Decode(*st)) break;  // end of block
      // Each zero coefficient moves on to the next position's bins. Running past the scan's end
      // marks the data damaged.
      while (reader_.Decode(st[1]) == 0) {
        st += 3;
        if (++k > scan_.end) {
          state_.broken = true;
          return;
        }
      }
      // The sign uses the fixed half bin, not adaptive statistics.
      int sign = reader_.Decode(state_.fixed);
      st += 2;
      int32_t m = reader_.Decode(*st);
      // The same bin is asked twice. The first yes gives m = 1, and the second doubles it and
      // continues in the shared bins: 189 for positions up to the split, 217 beyond it.
      if (m != 0 && reader_.Decode(*st)) {
        m <<= 1;
        st = &stats[k <= frame_.acSplit[table] ? 189 : 217];
        if (!Widen(st, m)) return;
      }
      int32_t v = Magnitude(st, m);
      block[k] = static_cast<int16_t>(static_cast<uint32_t>(sign ? -v : v) << scan_.low);
    }
  }

  void AcRefine(int table, Block& block) {
    std::array<Bin, 256>& stats = state_.ac[table];
    int32_t one = 1 << scan_.low, minusOne = -one;
    // Only positions past the last coefficient already nonzero from earlier scans can carry an end
    // of block.
    int lastNonzero = scan_.end;
    while (lastNonzero > 0 && block[lastNonzero] == 0) --lastNonzero;
    for (int k = scan_.start; k <= scan_.end; ++k) {
      Bin* st = &stats[3 * (k - 1)];
      if (k > lastNonzero && reader_.Decode(*st)) break;  // end of block
      for (;;) {
        int16_t& coefficient = block[k];
        if (coefficient != 0) {
          // On a yes, a coefficient that is already nonzero gets one more unit at `low`, away from
          // zero in its own sign's direction.
          if (reader_.Decode(st[2])) coefficient = static_cast<int16_t>(coefficient + (coefficient < 0 ? minusOne : one));
          break;
        }
        if (reader_.Decode(st[1])) {
          // A newly nonzero coefficient becomes plus or minus one unit, with its sign from the
          // fixed bin.
          coefficient = static_cast<int16_t>(reader_.Decode(state_.fixed) ? minusOne : one);
          break;
        }
        st += 3;
        if (++k > scan_.end) {
          state_.broken = true;
          return;
        }
      }
    }
  }

  const Frame& frame_;
  const Scan& scan_;
  ArithmeticReader& reader_;
  ScanState state_;
};

// Most significant byte first, as JPEG stores its numbers; bytes past the end read as zero.
uint32_t U8(std::string_view b, size_t at) { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }
uint32_t U16(std::string_view b, size_t at) { return U8(b, at) << 8 | U8(b, at + 1); }

// Where the entropy-coded data from `at` end: at the first marker that is not a restart.
size_t ScanEnd(std::string_view b, size_t at) {
  // Stuffed zeros, fill bytes and restart markers belong to the entropy-coded data. Any other
  // marker ends it, and with no such marker the data run to the end of the file.
  for (; at + 1 < b.size(); ++at) {
    if (U8(b, at) != 0xFF) continue;
    uint32_t next = U8(b, at + 1);
    if (next != 0 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return at;
  }
  return b.size();
}

// Past the restart marker at or after `at`, within `end`.
size_t AfterRestart(std::string_view b, size_t at, size_t end) {
  // Returns `end` when no restart marker is found, after which the reader reads only zeros.
  for (; at + 1 < end; ++at)
    if (U8(b, at) == 0xFF && U8(b, at + 1) >= 0xD0 && U8(b, at + 1) <= 0xD7) return at + 2;
  return end;
}

bool ReadFrame(std::string_view seg, Frame& f, int64_t maxPixels, DecodeResult& failure) {
  // Segment layout: precision, height, width and component count, then three bytes per component,
  // of which the id and the sampling factors are read.
  f.height = static_cast<int>(U16(seg, 1)), f.width = static_cast<int>(U16(seg, 3));
  size_t count = U8(seg, 5);
  if (U8(seg, 0) != 8 || f.width == 0 || f.height == 0 || count == 0 || count > 4 || seg.size() < 6 + 3 * count)
    return false;
  // The comma expression returns false with the failure raised to kTooLarge, which the caller
  // passes on.
  if (int64_t{f.width} * f.height > maxPixels) return failure = DecodeResult::kTooLarge, false;
  for (size_t i = 0; i < count; ++i) {
    Component c;
    c.id = static_cast<int>(U8(seg, 6 + 3 * i));
    c.h = static_cast<int>(U8(seg, 7 + 3 * i) >> 4), c.v = static_cast<int>(U8(seg, 7 + 3 * i) & 15);
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return false;
    f.hMax = std::max(f.hMax, c.h), f.vMax = std::max(f.vMax, c.v);
    f.components.push_back(c);
  }
  // Example: a width of 100 with hMax 2 gives (100 + 15) / 16 = 7 MCUs across.
  f.mcusWide = (f.width + 8 * f.hMax - 1) / (8 * f.hMax);
  f.mcusHigh = (f.height + 8 * f.vMax - 1) / (8 * f.vMax);
  for (Component& c : f.components) {
    c.blocksWide = f.mcusWide * c.h, c.blocksHigh = f.mcusHigh * c.v;
    // Example: width 100, hMax 2 and h 2 give 7 MCUs and 14 blocks to a row, but the component's
    // 100 samples need only (100 + 7) / 8 = 13 coded blocks. With h 1, its 50 samples need 7.
    c.codedWide = ((f.width * c.h + f.hMax - 1) / f.hMax + 7) / 8;
    c.codedHigh = ((f.height * c.v + f.vMax - 1) / f.vMax + 7) / 8;
    // Every block starts at zero, and progressive scans only add to it from there.
    c.blocks.assign(static_cast<size_t>(c.blocksWide) * c.blocksHigh, Block{});
  }
  return true;
}

void ReadConditioning(std::string_view seg, Frame& f) {
  // Each condition takes two bytes: class and table in the first (the table kept to 0..3), the
  // value in the second. A DC value holds the lower bound in its low nibble and the upper bound in
  // its high nibble.
  for (size_t at = 0; at + 1 < seg.size(); at += 2) {
    uint32_t kind = U8(seg, at) >> 4, table = U8(seg, at) & 3, value = U8(seg, at + 1);
    if (kind == 0) f.dcLow[table] = static_cast<int>(value & 15), f.dcHigh[table] = static_cast<int>(value >> 4);
    else f.acSplit[table] = static_cast<int>(value);
  }
}

bool ReadScan(std::string_view seg, Frame& f, Scan& s) {
  size_t count = U8(seg, 0);
  // Layout: the count, then a component id and a byte of table numbers for each component, then
  // start, end and the approximation byte.
  if (count == 0 || count > 4 || seg.size() < 4 + 2 * count) return false;
  for (size_t i = 0; i < count; ++i) {
    uint32_t id = U8(seg, 1 + 2 * i), tables = U8(seg, 2 + 2 * i);
    auto c = std::find_if(f.components.begin(), f.components.end(),
                          [&](const Component& c) { return c.id == static_cast<int>(id); });
    if (c == f.components.end()) return false;
    // The DC table is in the high nibble and the AC table in the low one, both kept to 0..3 to
    // stay within the four tables of ScanState.
    s.parts.push_back({&*c, static_cast<int>((tables >> 4) & 3), static_cast<int>(tables & 3)});
  }
  size_t at = 1 + 2 * count;
  if (f.progressive) {
    s.start = static_cast<int>(U8(seg, at)), s.end = static_cast<int>(U8(seg, at + 1));
    s.high = static_cast<int>(U8(seg, at + 2) >> 4), s.low = static_cast<int>(U8(seg, at + 2) & 15);
    // A DC scan must hold only position 0, and an AC scan must hold a single component.
    if (s.start > s.end || s.end > 63 || (s.start == 0 && s.end != 0) || (s.start > 0 && count != 1) || s.low > 13)
      return false;
  }
  return true;
}

// Decodes the scan whose data run from `at` to `end` into the frame's blocks.
void DecodeScan(std::string_view b, size_t at, size_t end, const Frame& f, const Scan& s) {
  // The reader sees the bytes only up to `end`, so a scan that runs short reads zeros instead of
  // the next segment.
  ArithmeticReader reader(b.substr(0, end), at);
  ScanDecoder decoder(f, s, reader);
  decoder.Reset();
  // The restart interval counts blocks in a single-component scan and MCUs otherwise.
  int untilRestart = f.restartInterval;
  auto restartIfDue = [&] {
    // When a restart is due, the reader moves past the next restart marker from where it stopped,
    // and the statistics and predictions start afresh.
    if (f.restartInterval == 0 || --untilRestart > 0) return;
    reader.Seek(AfterRestart(b, reader.Position(), end));
    decoder.Reset();
    untilRestart = f.restartInterval;
  };
  // A scan of one component is not interleaved: it covers only the coded blocks, row by row, and
  // not the MCU padding.
  if (s.parts.size() == 1) {
    Component& c = *s.parts[0].component;
    for (int by = 0; by < c.codedHigh; ++by)
      for (int bx = 0; bx < c.codedWide; ++bx) {
        decoder.DecodeBlock(0, c.At(bx, by));
        restartIfDue();
      }
    return;
  }
  // Interleaved scans go MCU by MCU, with each component giving its h by v blocks in order.
  for (int my = 0; my < f.mcusHigh; ++my)
    for (int mx = 0; mx < f.mcusWide; ++mx) {
      for (size_t p = 0; p < s.parts.size(); ++p) {
        Component& c = *s.parts[p].component;
        for (int by = 0; by < c.v; ++by)
          for (int bx = 0; bx < c.h; ++bx) decoder.DecodeBlock(p, c.At(mx * c.h + bx, my * c.v + by));
      }
      restartIfDue();
    }
}

// Huffman-coded output with tables that need no counting: every DC category
// (0 to 15) a code of 5 bits, every AC symbol (end of block, sixteen zeros, and
// each run of 0 to 15 zeros before a value of 1 to 15 bits) a code of 8 bits.
class HuffmanWriter {
 public:
  explicit HuffmanWriter(std::string& out) : out_(out) {}

  // Codes are assigned by length and then in order. DC category c gets the 5-bit code c, and AC
  // symbol i of AcSymbols gets the 8-bit code i: 0 for end of block, 1 for sixteen zeros, and 2 +
  // run*15 + size - 1 for the rest, at most 241. No code is all ones.
  static std::string Tables() {
    std::string dht = "\xFF\xC4";
    std::string body;
    // Class 0, table 0: the DC table.
    body += '\x00';
    for (int length = 1; length <= 16; ++length) body += static_cast<char>(length == 5 ? 16 : 0);
    for (int category = 0; category < 16; ++category) body += static_cast<char>(category);
    // Class 1, table 0: the AC table.
    body += '\x10';
    for (int length = 1; length <= 16; ++length) body += static_cast<char>(length == 8 ? 242 : 0);
    for (int symbol : AcSymbols()) body += static_cast<char>(symbol);
    dht += static_cast<char>((body.size() + 2) >> 8);
    dht += static_cast<char>((body.size() + 2) & 0xFF);
    return dht + body;
  }

  // False when a value needs more than 15 bits.
  bool Put(const Block& block, int& previousDc) {
    // The DC value is coded as the difference from the previous block of the same component's
    // scan.
    int diff = block[0] - previousDc;
    previousDc = block[0];
    int size = Size(diff);
    if (size > 15) return false;
    Bits(static_cast<uint32_t>(size), 5);
    Value(diff, size);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
      if (block[k] == 0) {
        ++run;
        continue;
      }
      // Runs longer than fifteen zeros before a value go out as sixteen-zero codes. A run at the
      // end becomes one end of block, which is left out when position 63 is nonzero.
      for (; run > 15; run -= 16) Bits(1, 8);
      size = Size(block[k]);
      if (size > 15) return false;
      Bits(static_cast<uint32_t>(2 + run * 15 + size - 1), 8);
      Value(block[k], size);
      run = 0;
    }
    if (run > 0) Bits(0, 8);
    return true;
  }

  void Finish() {
    // Pads the last byte with one bits so the scan ends on a byte boundary.
    if (count_ > 0) Bits((1u << (8 - count_)) - 1, 8 - count_);
  }

 private:
  static std::vector<int> AcSymbols() {
    std::vector<int> symbols = {0x00, 0xF0};
    for (int run = 0; run < 16; ++run)
      for (int size = 1; size <= 15; ++size) symbols.push_back(run << 4 | size);
    return symbols;
  }
  // Example: 5 and -5 both need 3 bits, and 0 needs none.
  static int Size(int v) {
    int size = 0;
    for (uint32_t m = static_cast<uint32_t>(v < 0 ? -v : v); m; m >>= 1) ++size;
    return size;
  }
  void Value(int v, int size) {
    // A negative value goes out as value minus one in its low bits: -3 of size 2 gives -4 & 3 = 0,
    // while 3 gives 3.
    if (size > 0) Bits(static_cast<uint32_t>(v < 0 ? v - 1 : v) & ((1u << size) - 1), size);
  }
  // Bytes are taken from the top of the pending bits, leaving at most 7 after each call. A 0xFF
  // byte gets a stuffed zero after it so it is not read as a marker.
  void Bits(uint32_t value, int n) {
    bits_ = bits_ << n | value;
    count_ += n;
    while (count_ >= 8) {
      count_ -= 8;
      auto byte = static_cast<char>((bits_ >> count_) & 0xFF);
      out_ += byte;
      if (byte == '\xFF') out_ += '\0';
    }
  }

  std::string& out_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// The big-endian length includes its own two bytes.
void Segment(std::string& out, uint8_t marker, std::string_view body) {
  out += '\xFF';
  out += static_cast<char>(marker);
  out += static_cast<char>((body.size() + 2) >> 8);
  out += static_cast<char>((body.size() + 2) & 0xFF);
  out += body;
}

// One baseline scan of each component.
bool WriteScans(const Frame& f, std::string& out) {
  out += HuffmanWriter::Tables();
  for (const Component& c : f.components) {
    // One component, DC and AC tables both 0, positions 0 to 63 and no approximation: a baseline
    // scan.
    std::string header = {'\x01', static_cast<char>(c.id), '\x00', '\x00', '\x3F', '\x00'};
    Segment(out, 0xDA, header);
    HuffmanWriter writer(out);
    int previousDc = 0;
    // Walks only the coded blocks, with blocksWide as the row stride, in the order a
    // non-interleaved scan takes them.
    for (int by = 0; by < c.codedHigh; ++by)
      for (int bx = 0; bx < c.codedWide; ++bx)
        if (!writer.Put(c.blocks[static_cast<size_t>(by) * c.blocksWide + bx], previousDc)) return false;
    writer.Finish();
  }
  return true;
}

}  // namespace

// Reads segments after the start marker until a frame or scan decides. Only the arithmetic
// sequential and progressive frames count, and a scan or any other frame seen first means no.
bool ArithmeticCoded(std::string_view b) {
  for (size_t at = 2; at + 4 <= b.size() && U8(b, at) == 0xFF;) {
    uint32_t marker = U8(b, at + 1);
    if (marker == 0xC9 || marker == 0xCA) return true;
    if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC)) return false;
    at += 2 + U16(b, at + 2);
  }
  return false;
}

DecodeResult HuffmanFromArithmetic(std::string_view b, int64_t maxPixels, std::string& out) {
  Frame f;
  bool framed = false;
  DecodeResult failure = DecodeResult::kBroken;
  // The output keeps the file's other segments in order, rewrites the frame header as baseline,
  // and appends the tables and scans after them all.
  std::string kept = "\xFF\xD8";
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (U8(b, at) != 0xFF) return failure;
    uint32_t marker = U8(b, at + 1);
    // 0xFF fill bytes before a marker are skipped.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) break;
    size_t length = U16(b, at + 2);
    // A length below 2, or one running past the file's end, breaks the file.
    if (length < 2 || at + 2 + length > b.size()) return failure;
    std::string_view seg = b.substr(at + 4, length - 2);
    at += 2 + length;
    if (marker == 0xC9 || marker == 0xCA) {
      if (framed) return failure;
      f.progressive = marker == 0xCA;
      if (!ReadFrame(seg, f, maxPixels, failure)) return failure;
      framed = true;
      // The same frame header body is kept under the baseline marker, so component ids, sampling
      // and quantisation table numbers stay as they were.
      Segment(kept, 0xC0, seg);
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xCC) {
      return failure;  // another kind of frame, or Huffman tables
    } else if (marker == 0xCC) {
      // Conditioning is used here and not copied, since the output has no arithmetic coding.
      ReadConditioning(seg, f);
    } else if (marker == 0xDD) {
      // The interval serves decoding only. The written scans carry no restart markers, so this
      // segment is not copied.
      f.restartInterval = static_cast<int>(U16(seg, 0));
    } else if (marker == 0xDA) {
      Scan scan;
      if (!framed || !ReadScan(seg, f, scan)) return failure;
      size_t end = ScanEnd(b, at);
      // Progressive scans add to the blocks of earlier ones, and the blocks are written only after
      // every scan is read.
      DecodeScan(b, at, end, f, scan);
      // Reading resumes at the marker that ended the scan's data.
      at = end;
    } else {
      // Other segments, such as quantisation tables and application data, pass through unchanged.
      Segment(kept, static_cast<uint8_t>(marker), seg);
    }
  }
  // A file without an arithmetic frame, or with a value needing more than 15 bits, fails with the
  // failure recorded so far.
  if (!framed || !WriteScans(f, kept)) return failure;
  // The end marker is added here whether or not the file had one.
  out = std::move(kept) + "\xFF\xD9";
  return DecodeResult::kDecoded;
}


}  // namespace quorel
