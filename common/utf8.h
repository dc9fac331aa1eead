// UTF-8 script text: the byte-order mark and decoding with U+FFFD for bad bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utf8 {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

inline bool startsWithMark(std::string_view bytes) { return bytes.substr(0, 3) == kByteOrderMark; }

// The number of bytes a sequence starting with `lead` has; 1 for ASCII and for bad leads.
int sequenceLength(uint8_t lead);

// Decodes the character at bytes[pos]. Returns the bytes it used: a byte that does not
// begin a complete, shortest-form sequence is used alone and gives U+FFFD.
size_t decodeAt(std::string_view bytes, size_t pos, char32_t& c);

// Appends a character to UTF-16 text (a surrogate pair above U+FFFF).
void appendUtf16(std::u16string& text, char32_t c);

// The character of UTF-16 text at i, a surrogate pair joined; moves i past it. A lone
// surrogate is given as it is.
char32_t nextUtf16(std::u16string_view text, size_t& i);

inline bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Appends a character as UTF-8 bytes.
void appendUtf8(std::string& out, char32_t c);

// Tells, from the bytes of a text without the byte-order mark fed one at a time, whether
// it is UTF-8: every byte belongs to a well-formed sequence, and at least one sequence
// has three bytes, as Japanese text has. Code page 932 text with Japanese in it breaks
// the first rule; ASCII alone fails the second and stays code page 932.
class Detector {
 public:
  void Feed(uint8_t b);
  bool IsUtf8() const { return valid_ && pending_ == 0 && sawThreeBytes_; }
  bool Failed() const { return !valid_; }

 private:
  bool valid_ = true;
  bool sawThreeBytes_ = false;
  int pending_ = 0;            // continuation bytes still to come
  uint8_t low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
};

// The same for a whole text, read up to its first byte of value 0 (where a script ends).
bool looksLikeUtf8(std::string_view bytes);

}  // namespace utf8
