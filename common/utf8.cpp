/*
 * Decodes and encodes UTF-8 and UTF-16 one character at a time and guesses whether a script's
 * bytes are UTF-8. decodeAt and Detector share sequenceLength and the second-byte ranges, so both
 * accept the same well-formed sequences.
 */
#include "utf8.h"

namespace utf8 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The range the second byte must lie in: it rules out overlong forms, surrogates
// and code points above U+10FFFF.
void SecondByteRange(uint8_t lead, uint8_t& low, uint8_t& high) {
  switch (lead) {
    case 0xE0: low = 0xA0, high = 0xBF; return;
    case 0xED: low = 0x80, high = 0x9F; return;
    case 0xF0: low = 0x90, high = 0xBF; return;
    case 0xF4: low = 0x80, high = 0x8F; return;
    default: low = 0x80, high = 0xBF; return;
  }
}

bool SecondByteFits(uint8_t lead, uint8_t second) {
  uint8_t low, high;
  SecondByteRange(lead, low, high);
  return second >= low && second <= high;
}

}  // namespace

// C0, C1, F5 to FF and the continuation bytes 80 to BF all count as bad leads and give 1.
int sequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

size_t decodeAt(std::string_view bytes, size_t pos, char32_t& c) {
  auto lead = static_cast<uint8_t>(bytes[pos]);
  // c is set before any test, so each early return of 1 leaves U+FFFD, or the byte itself when it
  // is ASCII.
  c = lead < 0x80 ? lead : kReplacement;
  int length = sequenceLength(lead);
  // A sequence cut short by the end of the text uses only its lead byte; each byte after it is
  // then decoded alone.
  if (length == 1 || pos + length > bytes.size()) return 1;
  if (!SecondByteFits(lead, static_cast<uint8_t>(bytes[pos + 1]))) return 1;
  // 0x7F >> length keeps the lead's payload bits. Example: E3 81 82 keeps 3 from E3, then ((3 << 6
  // | 1) << 6) | 2 gives U+3042.
  char32_t value = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    auto b = static_cast<uint8_t>(bytes[pos + i]);
    if (!IsContinuation(b)) return 1;
    value = (value << 6) | (b & 0x3F);
  }
  c = value;
  return static_cast<size_t>(length);
}

void Detector::Feed(uint8_t b) {
  if (!valid_) return;
  // Only the first continuation byte can have a narrower range; after it, the range goes back to
  // 80 to BF.
  if (pending_ > 0) {
    valid_ = b >= low_ && b <= high_;
    --pending_;
    low_ = 0x80, high_ = 0xBF;
    return;
  }
  if (b < 0x80) return;
  int length = sequenceLength(b);
  if (length == 1) {
    valid_ = false;
    return;
  }
  pending_ = length - 1;
  sawThreeBytes_ = sawThreeBytes_ || length == 3;
  SecondByteRange(b, low_, high_);
}

bool looksLikeUtf8(std::string_view bytes) {
  Detector detector;
  for (char c : bytes) {
    // Stops at the first zero byte, or once a bad byte has been seen, since no later byte can undo
    // that.
    if (c == 0 || detector.Failed()) break;
    detector.Feed(static_cast<uint8_t>(c));
  }
  return detector.IsUtf8();
}

void appendUtf16(std::u16string& text, char32_t c) {
  if (c < 0x10000) {
    text.push_back(static_cast<char16_t>(c));
    return;
  }
  // Example: U+1F600 less 0x10000 is 0xF600, which gives D800 + 0x3D = D83D and DC00 + 0x200 =
  // DE00.
  c -= 0x10000;
  text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

char32_t nextUtf16(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  // 0xF00 >> length gives the marker bits of the lead byte (C0 for two bytes, E0 for three, F0 for
  // four) once the cast to char drops the bits above eight.
  out.push_back(static_cast<char>((0xF00 >> length) | (c >> (6 * (length - 1)))));
  for (int shift = 6 * (length - 2); shift >= 0; shift -= 6)
    out.push_back(static_cast<char>(0x80 | ((c >> shift) & 0x3F)));
}

}  // namespace utf8
