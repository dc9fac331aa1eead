#include "cp932.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <mutex>

#include "utf8.h"

namespace cp932 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The tables are filled from iconv as they are first needed: the one-byte codes at once,
// the two-byte codes a lead byte at a time, the reverse map when a character past ASCII
// is first encoded. Most scripts never need a two-byte row.
struct Tables {
  std::mutex lock;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  std::array<char16_t, 256> single{};
  std::array<char16_t, 65536> pair{};
  std::array<std::atomic<bool>, 256> rowReady{};
  std::atomic<bool> reverseReady{false};
  std::array<uint16_t, 65536> reverse{};  // character -> code (<256: one byte), kNoCode if none

  Tables();
  ~Tables() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

char16_t convertWithIconv(iconv_t cd, const char* in, size_t len) {
  char16_t out[4] = {};
  char* inPtr = const_cast<char*>(in);
  size_t inLeft = len;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof(out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  size_t produced = (sizeof(out) - outLeft) / sizeof(char16_t);
  if (r == static_cast<size_t>(-1) || inLeft != 0 || produced != 1) return kReplacement;
  return out[0];
}

Tables::Tables() {
  single.fill(kReplacement);
  pair.fill(kReplacement);
  cd = iconv_open("UTF-16LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (int b = 0; b < 0x80; ++b) single[b] = static_cast<char16_t>(b);
    for (int b = 0xA1; b <= 0xDF; ++b) single[b] = static_cast<char16_t>(0xFF61 + b - 0xA1);
    return;
  }
  for (int b = 0; b < 256; ++b) {
    if (isLeadByte(static_cast<uint8_t>(b)) && b != 0x7F) continue;
    char c = static_cast<char>(b);
    single[b] = b == 0 ? u'\0' : convertWithIconv(cd, &c, 1);
  }
  single[0x7F] = 0x7F;
}

Tables& tables() {
  static Tables t;
  return t;
}

void fillRow(Tables& t, int lead) {
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.rowReady[lead].load(std::memory_order_relaxed)) return;
  if (lead >= 0x80 && t.cd != reinterpret_cast<iconv_t>(-1)) {
    for (int trail = 0x40; trail < 256; ++trail) {
      char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      t.pair[lead * 256 + trail] = convertWithIconv(t.cd, two, 2);
    }
  }
  t.rowReady[lead].store(true, std::memory_order_release);
}

char16_t pairCode(Tables& t, int lead, int trail) {
  if (!t.rowReady[lead].load(std::memory_order_acquire)) fillRow(t, lead);
  return t.pair[lead * 256 + trail];
}

constexpr uint16_t kNoCode = 0xFFFF;

// Reverse map: the first code that gives a character wins (one-byte codes first).
const std::array<uint16_t, 65536>& reverseMap(Tables& t) {
  if (t.reverseReady.load(std::memory_order_acquire)) return t.reverse;
  for (int lead = 0x80; lead < 256; ++lead)
    if (isLeadByte(static_cast<uint8_t>(lead))) pairCode(t, lead, 0);
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.reverseReady.load(std::memory_order_relaxed)) return t.reverse;
  t.reverse.fill(kNoCode);
  auto add = [&t](char16_t c, int code) {
    if (t.reverse[c] == kNoCode) t.reverse[c] = static_cast<uint16_t>(code);
  };
  for (int b = 0; b < 256; ++b)
    if (t.single[b] != kReplacement) add(t.single[b], b);
  for (int code = 0x8000; code < 65536; ++code)
    if (t.pair[code] != kReplacement) add(t.pair[code], code);
  t.reverseReady.store(true, std::memory_order_release);
  return t.reverse;
}

}  // namespace

char16_t decodeSingle(uint8_t b) { return tables().single[b]; }
char16_t decodePair(uint8_t lead, uint8_t trail) { return pairCode(tables(), lead, trail); }

int encodeChar(char16_t c, uint8_t out[2]) {
  if (c < 0x80) {
    out[0] = static_cast<uint8_t>(c);
    return 1;
  }
  uint16_t code = reverseMap(tables())[c];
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
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else { out.push_back(kReplacement); ++i; continue; }
    if (i + extra >= text.size() + (extra == 0 ? 1 : 0) && extra > 0 && i + extra >= text.size()) {
      out.push_back(kReplacement);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      uint8_t cb = static_cast<uint8_t>(text[i + k]);
      if ((cb & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) { out.push_back(kReplacement); ++i; continue; }
    i += extra + 1;
    if (c >= 0x10000) {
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
