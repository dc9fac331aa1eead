/*
 * Maps letter case one character at a time inside a few fixed Unicode blocks, and removes blanks
 * outside double quotes. The Text-returning forms allocate a result as long as the input and fill
 * it through the matching Into form; StripSpaces then shrinks its result to the count written.
 */
#include "language/value.h"

namespace quorel {

namespace {

char16_t LowerChar(char16_t c) {
  // In each block handled here, a capital and its small letter are 32 codes apart, except the
  // Cyrillic run below; codes outside every range come back unchanged.
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + 32 : c;
  // One code inside this range is excluded, so it keeps its value, as does the matching code in
  // UpperChar.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // These Cyrillic capitals sit 80 below their small forms, so 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

char16_t UpperChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? c - 32 : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

}  // namespace

void LowerCaseInto(TextView text, char16_t* out) {
  for (char16_t c : text) *out++ = LowerChar(c);
}

void UpperCaseInto(TextView text, char16_t* out) {
  for (char16_t c : text) *out++ = UpperChar(c);
}

Text LowerCase(TextView text) {
  Text out(text.size(), u'\0');
  LowerCaseInto(text, out.data());
  return out;
}

Text UpperCase(TextView text) {
  Text out(text.size(), u'\0');
  UpperCaseInto(text, out.data());
  return out;
}

size_t StripSpacesInto(TextView text, char16_t* out) {
  char16_t* to = out;
  bool inside = false;
  for (char16_t c : text) {
    if (c == u'"') inside = !inside;
    *to = c;
    // Every character is written, but the write position only moves on for a kept one. A quote
    // flips `inside` before its own test and is never a space, so `a "b c" d` becomes `a"b c"d`.
    to += c != u' ' || inside;
  }
  return static_cast<size_t>(to - out);
}

Text StripSpaces(TextView text) {
  Text out(text.size(), u'\0');
  out.resize(StripSpacesInto(text, out.data()));
  return out;
}

}  // namespace quorel
