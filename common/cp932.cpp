/*
 * Converts between code page 932 bytes and UTF-16 text, and between UTF-16 and UTF-8. Two-byte
 * decoding and all encoding go through one Tables object, built from the generated tables on first
 * use. One-byte decoding reads the generated table directly. decode and encode walk whole texts
 * with decodePair, decodeSingle and encodeChar, while the UTF-8 conversions use no code page
 * table.
 */
#include "cp932.h"

#include <array>

#include "cp932_table.h"
#include "utf8.h"

namespace cp932 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr uint16_t kNoCode = 0xFFFF;

// Both directions spread out once from the generated tables, for lookups by index.
struct Tables {
  // Indexed by lead*256+trail, so code 0x82A0 is pair[0x82A0]; codes that no run covers stay
  // U+FFFD.
  std::array<char16_t, 65536> pair;
  std::array<uint16_t, 65536> reverse;  // character -> code (<256: one byte), kNoCode if none

  Tables();
};

Tables::Tables() {
  pair.fill(kReplacement);
  for (size_t r = 0; r < table::kPairRunCount; ++r) {
    const table::PairRun& run = table::kPairRuns[r];
    for (int k = 0; k < run.count; ++k) pair[run.first + k] = table::kPairChars[run.index + k];
  }
  // A character's code is the first that decodes to it (one-byte codes first),
  // except where the table chooses another.
  reverse.fill(kNoCode);
  auto add = [this](char16_t c, int code) {
    if (reverse[c] == kNoCode) reverse[c] = static_cast<uint16_t>(code);
  };
  for (int b = 0; b < 256; ++b)
    if (table::kSingle[b] != kReplacement) add(table::kSingle[b], b);
  // Single bytes were added first, so a character with both a one-byte and a two-byte code keeps
  // the one-byte code.
  for (int code = 0x8000; code < 65536; ++code)
    if (pair[code] != kReplacement) add(pair[code], code);
  for (size_t i = 0; i < table::kEncodeChoiceCount; ++i) {
    const table::EncodeChoice& choice = table::kEncodeChoices[i];
    // A choice of code 0 removes the character's code, so encodeChar reports none for it.
    reverse[choice.character] = choice.code == 0 ? kNoCode : choice.code;
  }
}

const Tables& tables() {
  // Built on the first call and shared after that; C++ runs this initialization once, even with
  // several threads.
  static const Tables t;
  return t;
}

}  // namespace

char16_t decodeSingle(uint8_t b) { return table::kSingle[b]; }
char16_t decodePair(uint8_t lead, uint8_t trail) { return tables().pair[lead * 256 + trail]; }

int encodeChar(char16_t c, uint8_t out[2]) {
  if (c < 0x80) {
    out[0] = static_cast<uint8_t>(c);
    return 1;
  }
  uint16_t code = tables().reverse[c];
  if (code == kNoCode) return 0;
  if (code < 256) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  out[0] = static_cast<uint8_t>(code >> 8);
  out[1] = static_cast<uint8_t>(code & 0xFF);
  return 2;
}

std::u16string decode(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    // A lead byte takes the next byte as its trail. A lead byte that is the last byte has no
    // trail, so it becomes U+FFFD.
    if (isLeadByte(b) && i + 1 < bytes.size()) {
      out.push_back(decodePair(b, static_cast<uint8_t>(bytes[++i])));
    } else {
      out.push_back(isLeadByte(b) ? kReplacement : decodeSingle(b));
    }
  }
  return out;
}

std::string encode(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    uint8_t code[2];
    int n = encodeChar(c, code);
    if (n == 0) out.push_back('?');
    for (int k = 0; k < n; ++k) out.push_back(static_cast<char>(code[k]));
  }
  return out;
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = utf8::nextUtf16(text, i);
    // A surrogate that nextUtf16 returns alone cannot be written as UTF-8, so it becomes U+FFFD.
    utf8::appendUtf8(out, utf8::isSurrogate(c) ? 0xFFFD : c);
  }
  return out;
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    uint32_t c;
    int extra;
    // The lead byte decides how many continuation bytes follow. A stray continuation byte or
    // 0xF8..0xFF gives U+FFFD, and the scan moves on one byte.
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else { out.push_back(kReplacement); ++i; continue; }
    // A sequence that the text ends before completing gives one U+FFFD and ends the conversion.
    if (i + extra >= text.size() + (extra == 0 ? 1 : 0) && extra > 0 && i + extra >= text.size()) {
      out.push_back(kReplacement);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      uint8_t cb = static_cast<uint8_t>(text[i + k]);
      if ((cb & 0xC0) != 0x80) { ok = false; break; }
      // Each continuation byte adds six bits: C3 A9 starts at 0x03, then (0x03 << 6) | 0x29 =
      // 0xE9.
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) { out.push_back(kReplacement); ++i; continue; }
    i += extra + 1;
    if (c >= 0x10000) {
      // Code points above U+FFFF become a surrogate pair. U+1F600 leaves 0xF600, which gives
      // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace cp932
