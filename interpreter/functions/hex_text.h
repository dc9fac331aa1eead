// The text of /hex: upper-case hexadecimal digits, optionally fixed in width.
#pragma once
#include <cstdint>

#include "language/value.h"

namespace quorel {

// The text worked out but not yet written: its length first, so that it can be
// written straight into the room that holds it.
struct HexForm {
  char16_t digits[8];  // no leading zeros
  size_t count;        // digits used
  size_t width;        // characters of the text
  void WriteTo(char16_t* out) const;
};

// Digits of the value's 32-bit two's complement, no leading zeros. With digits >= 1
// exactly that many characters: zero-padded, or cut to the low-order digits. A width
// above 32767, longer than any length a script can measure, is fault 6.
HexForm HexFormOf(int32_t value, int32_t digits);
Text HexText(int32_t value, int32_t digits);

}  // namespace quorel
