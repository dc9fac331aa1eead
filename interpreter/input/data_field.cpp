/*
 * Reads comma- and line-separated fields from a stdio stream one byte at a time. ReadDataField
 * skips leading blanks, then CollectUntil gathers raw bytes up to a closing quote or a separator,
 * and FinishSeparator takes the LF of a CR LF. The bytes stay in code page 932 until
 * DecodeDataBytes turns them into text. A read error on any byte becomes a file fault through
 * NextByte, and the end of the file ends a field just as a line end does.
 */
#include "input/data_field.h"

#include <cerrno>
#include <string>

#include "core/faults.h"
#include "cp932.h"
#include "input/file_faults.h"

namespace quorel {

namespace {

// The longest string a script can hold, in characters.
constexpr size_t kMaxFieldChars = size_t{1} << 26;
constexpr int kFaultOutOfMemory = 7;

int NextByte(std::FILE* f) {
  int c = getc_unlocked(f);
  // EOF alone can mean the end of the file, so ferror tells a real read error apart from it.
  if (c == EOF && std::ferror(f)) ThrowFileFault(errno, false);
  return c;
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n' || c == EOF; }
bool EndsField(int c) { return c == ',' || IsLineEnd(c); }
bool EndsQuoted(int c) { return c == '"' || c == EOF; }
bool IsTrueLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// A CR followed by LF is one line end.
void FinishSeparator(std::FILE* f, int c) {
  if (c != '\r') return;
  int next = NextByte(f);
  // After a lone CR, the byte is pushed back so it starts the next field; EOF is not pushed back.
  if (next != '\n' && next != EOF) std::ungetc(next, f);
}

// Appends `c` and the bytes after it to `out` up to the first one `stops`
// accepts, and returns that one. The cap counts characters as DecodeDataBytes
// makes them: a lead byte and its trail byte are one.
int CollectUntil(std::FILE* f, int c, std::string& out, bool (*stops)(int)) {
  // Bytes gather in a 64 KiB buffer, so `out` grows by large appends rather than one byte at a
  // time.
  char chunk[1 << 16];
  size_t used = 0;
  size_t chars = 0;
  bool trailMayFollow = false;
  for (; !stops(c); c = NextByte(f)) {
    uint8_t b = static_cast<uint8_t>(c);
    // Pairs bytes the same way DecodeDataBytes does. 82 A0 counts as one character, but 82 20
    // counts as two, since 20 is no trail byte.
    if (trailMayFollow && IsTrailByte(b)) {
      trailMayFollow = false;
    } else {
      // The count is checked before the byte is stored, so the first character past 2^26 throws.
      if (++chars > kMaxFieldChars) ThrowFault(kFaultOutOfMemory);
      trailMayFollow = IsTrueLeadByte(b);
    }
    chunk[used++] = static_cast<char>(b);
    if (used == sizeof chunk) {
      out.append(chunk, used);
      used = 0;
    }
  }
  out.append(chunk, used);
  return c;
}

int SkipUntil(std::FILE* f, bool (*stops)(int)) {
  int c = NextByte(f);
  while (!stops(c)) c = NextByte(f);
  return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(std::string_view s, size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// Optional sign, digits with an optional decimal point, optional exponent.
bool IsDecimalNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intEnd = SkipDigits(s, i);
  size_t fracEnd = intEnd;
  if (fracEnd < s.size() && s[fracEnd] == '.') fracEnd = SkipDigits(s, fracEnd + 1);
  // A digit is needed before or after the point: "5." and ".5" pass, while "." and "+" fail.
  if (intEnd == i && fracEnd <= intEnd + 1) return false;
  i = fracEnd;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    i = SkipDigits(s, j);
    // An exponent needs digits, so "1e" and "1e+" are not numbers.
    if (i == j) return false;
  }
  // Anything left over, as in "12a" or "1 2", makes the field a string.
  return i == s.size();
}

DataField UnquotedField(const std::string& bytes) {
  std::string_view trimmed(bytes);
  while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
  // A field of nothing, as between two commas, is kEmpty.
  if (trimmed.empty()) return {};
  // Trailing blanks are dropped only for the number. The string case below decodes the untrimmed
  // bytes.
  if (IsDecimalNumber(trimmed)) return {DataField::kNumber, LeadingNumber(DecodeDataBytes(trimmed)), {}};
  return {DataField::kString, 0, DecodeDataBytes(bytes)};
}

}  // namespace

bool AtEndOfData(std::FILE* f) {
  int c = NextByte(f);
  if (c == EOF) return true;
  // Only one byte is pushed back, so a line that holds only a line end still counts as data.
  std::ungetc(c, f);
  return false;
}

DataField ReadDataField(std::FILE* f) {
  int c = NextByte(f);
  while (IsBlank(c)) c = NextByte(f);
  std::string bytes;
  if (c == '"') {
    // The opening quote was consumed, so collecting starts at the byte after it. A quote can't be
    // escaped: "ab"cd, gives ab, and cd is skipped.
    c = CollectUntil(f, NextByte(f), bytes, EndsQuoted);
    // With no closing quote, c is EOF and there is nothing to skip.
    if (c == '"') c = SkipUntil(f, EndsField);
    FinishSeparator(f, c);
    // A quoted field is always a string, even "12".
    return {DataField::kString, 0, DecodeDataBytes(bytes)};
  }
  c = CollectUntil(f, c, bytes, EndsField);
  FinishSeparator(f, c);
  return UnquotedField(bytes);
}

Text DecodeDataBytes(std::string_view bytes) {
  // Each character takes at least one byte, so the byte count is enough room.
  Text out(bytes.size(), u'\0');
  char16_t* next = out.data();
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* end = b + bytes.size();
  for (; b < end; ++b) {
    if (!IsTrueLeadByte(*b)) {
      *next++ = cp932::decodeSingle(*b);
    } else if (b + 1 < end && IsTrailByte(b[1])) {
      *next++ = cp932::decodePair(b[0], b[1]);
      ++b;
    } else {
      *next++ = u'\uFFFD';
    }
  }
  out.resize(static_cast<size_t>(next - out.data()));
  out.shrink_to_fit();
  return out;
}

}  // namespace quorel
