// Code page 932 (Shift-JIS) conversion for script text, data files and file names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cp932 {

// True for the bytes the script reader treats as the first of a two-byte code.
inline bool isLeadByte(uint8_t b) { return (b >= 0x7F && b <= 0xA0) || b >= 0xE0; }

// The character of a one-byte code; U+FFFD where the code page has none.
char16_t decodeSingle(uint8_t b);
// The character of a two-byte code lead*256+trail; U+FFFD where the code page has none.
char16_t decodePair(uint8_t lead, uint8_t trail);

// The code page bytes of one character: 0 when it has none, else 1 or 2 bytes
// written to out (a one-byte code in out[0]; a two-byte code lead first).
int encodeChar(char16_t c, uint8_t out[2]);

// Whole-text conversions. Bytes are read with the loader's lead-byte rule;
// characters the code page cannot carry become "?".
std::u16string decode(std::string_view bytes);
std::string encode(std::u16string_view text);

// UTF-8 <-> UTF-16 for the host side (file names, transcript, terminal).
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

}  // namespace cp932
